/*
 * Keeps two stacks of steps, where undo and redo move the top step across and return a pointer
 * into the stack that receives it. Runs of Typing, Backspace or Delete fold into one step while
 * mayJoin_ holds.
 */
#include "editing/undo_history.h"

namespace marvek {

void UndoHistory::record(Offset pos, BoxText removed, Offset inserted, Offset caretBefore,
                         Offset anchorBefore, EditKind kind, bool compactBefore) {
    redo_.clear();
    const bool join = mayJoin_ && !undo_.empty() && undo_.back().kind == kind;
    mayJoin_ = kind != EditKind::Other;
    if (join) {
        Step& last = undo_.back();
        // Typing joins when it starts where the last step's inserted text ends.
        if (kind == EditKind::Typing && removed.empty() && last.pos + last.length == pos) {
            last.length += inserted;
            return;
        }
        // Backspace removes text just before the step's start, so that text goes in front and the
        // start moves back.
        if (kind == EditKind::Backspace && inserted == 0 && last.length == 0 &&
            pos + removed.size() == last.pos) {
            last.held.insert(0, removed);
            last.pos = pos;
            return;
        }
        // Delete at the same place removes what followed, so its text goes after.
        if (kind == EditKind::Delete && inserted == 0 && last.length == 0 && pos == last.pos) {
            last.held.append(removed);
            return;
        }
    }
    undo_.push_back({pos, std::move(removed), inserted, caretBefore, anchorBefore, kind, compactBefore});
}

UndoHistory::Step* UndoHistory::undo() {
    mayJoin_ = false;
    if (undo_.empty()) return nullptr;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return &redo_.back();
}

UndoHistory::Step* UndoHistory::redo() {
    mayJoin_ = false;
    if (redo_.empty()) return nullptr;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return &undo_.back();
}

void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    mayJoin_ = false;
}

}  // namespace marvek

#include "editing/undo_history.h"

namespace marvek {

void UndoHistory::record(Offset pos, TextRef removed, TextRef inserted, Offset caretBefore,
                         Offset anchorBefore, EditKind kind, bool compactBefore) {
    redo_.clear();
    const bool join = mayJoin_ && !undo_.empty() && undo_.back().kind == kind;
    mayJoin_ = kind != EditKind::Other;
    if (join) {
        Step& last = undo_.back();
        if (kind == EditKind::Typing && removed.empty() && last.pos + last.inserted.size() == pos) {
            last.inserted.append(inserted);
            return;
        }
        if (kind == EditKind::Backspace && inserted.empty() && last.inserted.empty() &&
            pos + removed.size() == last.pos) {
            last.removed.insert(0, removed);
            last.pos = pos;
            return;
        }
        if (kind == EditKind::Delete && inserted.empty() && last.inserted.empty() && pos == last.pos) {
            last.removed.append(removed);
            return;
        }
    }
    undo_.push_back({pos, BoxText(removed), BoxText(inserted), caretBefore, anchorBefore, kind, compactBefore});
}

const UndoHistory::Step* UndoHistory::undo() {
    mayJoin_ = false;
    if (undo_.empty()) return nullptr;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return &redo_.back();
}

const UndoHistory::Step* UndoHistory::redo() {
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

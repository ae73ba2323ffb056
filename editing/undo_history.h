// The undo history of an edit box: steps to take back and to redo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editing/box_text.h"
#include "editing/utf16.h"

namespace marvek {

// How an edit joins the undo step before it: typing, Backspace and Delete in a row make one
// step each; anything else is a step of its own.
enum class EditKind { Typing, Backspace, Delete, Other };

class UndoHistory {
public:
    // An edit at `pos`. A step holds only the text that is not in the box: what the edit
    // removed while it can be undone, what it inserted while it can be redone. The other side
    // is in the box, and the step keeps only its length; so a large paste is held once, by
    // the box.
    struct Step {
        Offset pos;
        BoxText held;         // in the form the text had
        Offset length;        // of the text in the box that `held` goes back in place of
        Offset caretBefore;
        Offset anchorBefore;
        EditKind kind;
        bool compactBefore;  // the text was compact before the edit: undo makes it so again
    };

    // Records that `removed` at `pos` gave way to `inserted` units, as part of the last step
    // when it continues it; forgets what could be redone. The next edit of a kind other than
    // Other may join this one.
    void record(Offset pos, BoxText removed, Offset inserted, Offset caretBefore, Offset anchorBefore,
                EditKind kind, bool compactBefore);
    // Typing after this starts a new step.
    void endStep() { mayJoin_ = false; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step to take back, moved to the redo side, or the step to redo, moved back to the
    // undo side; null when there is none. The caller puts `held` in place of the `length`
    // units at `pos` and leaves in the step what it took out, with its length, ready for the
    // way back.
    Step* undo();
    Step* redo();
    void clear();

private:
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool mayJoin_ = false;
};

}  // namespace marvek

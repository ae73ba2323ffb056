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
    // At `pos`, `removed` gave way to `inserted`; caret and anchor as they were before.
    struct Step {
        Offset pos;
        BoxText removed;    // each in the form the text had
        BoxText inserted;
        Offset caretBefore;
        Offset anchorBefore;
        EditKind kind;
        bool compactBefore;  // the text was compact before it: undo makes it so again
    };

    // Records an edit, as part of the last step when it continues it; forgets what could be
    // redone. The next edit of a kind other than Other may join this one.
    void record(Offset pos, TextRef removed, TextRef inserted, Offset caretBefore,
                Offset anchorBefore, EditKind kind, bool compactBefore);
    // Typing after this starts a new step.
    void endStep() { mayJoin_ = false; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step to take back, moved to the redo side; null when there is none.
    const Step* undo();
    // The step to redo, moved back to the undo side; null when there is none.
    const Step* redo();
    void clear();

private:
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool mayJoin_ = false;
};

}  // namespace marvek

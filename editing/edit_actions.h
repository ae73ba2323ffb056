// What an edit action does to a box's model, and whether a box offers it now: one rule for the
// keys, the context menu and the accessibility layer of every front end.
#pragma once

#include <optional>

#include "editing/edit_box_model.h"
#include "editing/edit_keys.h"

namespace marvek {

// What the rule needs to know beyond the model.
struct EditContext {
    bool editable = true;           // not read-only
    bool clipboardHasText = false;  // the clipboard holds text a paste would take
};

// Whether the box offers the action now, as its context menu shows it: an edit only in an
// editable box, Cut, Copy and Delete only with a selection, Paste only with text on the
// clipboard, Undo and Redo only with a step to take, Select All only while something is left
// out of the selection. Movements are always offered; None never is.
bool IsEditActionAvailable(EditAction action, const EditBoxModel& model, EditContext context);

// The caret movement an action makes without a view (not the line and page moves); none for
// an action that is no such movement.
std::optional<CaretMove> CaretMoveOf(EditAction action);

// Whether the action edits the model by itself, with no clipboard and no view.
bool IsModelEdit(EditAction action);
// Makes that edit: Delete takes the selection or the unit after the caret, Backspace the one
// before, the word deletions up to a word's edge, Undo and Redo one step. An empty change for
// any other action.
EditChange ApplyModelEdit(EditAction action, EditBoxModel& model);

}  // namespace marvek

/*
 * Applies one rule per EditAction to an EditBoxModel. It decides whether a box offers the action
 * and which view-free caret movement the action is. It also decides which edits need neither
 * clipboard nor view, and makes them. ApplyModelEdit handles exactly the seven actions IsModelEdit
 * accepts and returns an empty EditChange for any other.
 */
#include "editing/edit_actions.h"

namespace marvek {

bool IsEditActionAvailable(EditAction action, const EditBoxModel& model, EditContext context) {
    const bool editable = context.editable, sel = model.hasSelection();
    switch (action) {
    case EditAction::None: return false;
    case EditAction::Undo: return editable && model.canUndo();
    case EditAction::Redo: return editable && model.canRedo();
    case EditAction::Cut:
    case EditAction::Delete: return editable && sel;
    case EditAction::Copy: return sel;
    // Paste needs no selection, only text on the clipboard.
    case EditAction::Paste: return editable && context.clipboardHasText;
    // Offered while the selection covers fewer units than the text. A 5-unit text with 0..5
    // selected gives 5 < 5, so it is not offered, and an empty text never offers it. Being
    // read-only does not matter here.
    case EditAction::SelectAll: return model.selectionEnd() - model.selectionStart() < model.size();
    case EditAction::DeleteStartOfWord:
    case EditAction::DeleteEndOfWord:
    case EditAction::Backspace:
    case EditAction::InsertBreak: return editable;
    // Line and page moves are offered here even though CaretMoveOf gives them no CaretMove.
    case EditAction::NextChar:
    case EditAction::PreviousChar:
    case EditAction::NextWord:
    case EditAction::PreviousWord:
    case EditAction::NextLine:
    case EditAction::PreviousLine:
    case EditAction::NextPage:
    case EditAction::PreviousPage:
    case EditAction::StartOfLine:
    case EditAction::EndOfLine:
    case EditAction::StartOfDocument:
    case EditAction::EndOfDocument: return true;
    }
    // Reached only for a value outside the listed enumerators, since every case returns.
    return false;
}

std::optional<CaretMove> CaretMoveOf(EditAction action) {
    switch (action) {
    case EditAction::NextChar: return CaretMove::NextChar;
    case EditAction::PreviousChar: return CaretMove::PreviousChar;
    case EditAction::NextWord: return CaretMove::NextWord;
    case EditAction::PreviousWord: return CaretMove::PreviousWord;
    case EditAction::StartOfLine: return CaretMove::StartOfLine;
    case EditAction::EndOfLine: return CaretMove::EndOfLine;
    case EditAction::StartOfDocument: return CaretMove::StartOfDocument;
    case EditAction::EndOfDocument: return CaretMove::EndOfDocument;
    // Line and page moves land here too, so nullopt does not mean the action leaves the caret
    // alone.
    default: return std::nullopt;
    }
}

bool IsModelEdit(EditAction action) {
    switch (action) {
    case EditAction::Undo:
    case EditAction::Redo:
    case EditAction::Delete:
    case EditAction::DeleteStartOfWord:
    case EditAction::DeleteEndOfWord:
    case EditAction::Backspace:
    case EditAction::InsertBreak: return true;
    default: return false;
    }
}

EditChange ApplyModelEdit(EditAction action, EditBoxModel& model) {
    switch (action) {
    case EditAction::Undo: return model.undo();
    case EditAction::Redo: return model.redo();
    case EditAction::Delete: return model.deleteForward();
    case EditAction::DeleteStartOfWord: return model.deleteWordBackward();
    case EditAction::DeleteEndOfWord: return model.deleteWordForward();
    case EditAction::Backspace: return model.backspace();
    case EditAction::InsertBreak: return model.insertBreak();
    // Cut, Copy, Paste, Select All and every movement land here with an empty change.
    default: return {};
    }
}

}  // namespace marvek

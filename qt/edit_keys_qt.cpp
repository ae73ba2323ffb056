#include "qt/edit_keys_qt.h"

#include "editing/edit_box_model.h"
#include "qt/qstring_units.h"

namespace marvek {

namespace {

struct StandardBinding {
    QKeySequence::StandardKey key;
    EditAction action;
    bool extend;
};

// The platform's own keys for the same actions, in the order they are tried, for the keys
// the shared table does not name: the desktop's key scheme (a Copy key, say) keeps working.
// The same bindings claim their keys before the window's shortcuts.
const StandardBinding kStandardKeys[] = {
    {QKeySequence::MoveToNextChar, EditAction::NextChar, false},
    {QKeySequence::SelectNextChar, EditAction::NextChar, true},
    {QKeySequence::MoveToPreviousChar, EditAction::PreviousChar, false},
    {QKeySequence::SelectPreviousChar, EditAction::PreviousChar, true},
    {QKeySequence::MoveToNextWord, EditAction::NextWord, false},
    {QKeySequence::SelectNextWord, EditAction::NextWord, true},
    {QKeySequence::MoveToPreviousWord, EditAction::PreviousWord, false},
    {QKeySequence::SelectPreviousWord, EditAction::PreviousWord, true},
    {QKeySequence::MoveToNextLine, EditAction::NextLine, false},
    {QKeySequence::SelectNextLine, EditAction::NextLine, true},
    {QKeySequence::MoveToPreviousLine, EditAction::PreviousLine, false},
    {QKeySequence::SelectPreviousLine, EditAction::PreviousLine, true},
    {QKeySequence::MoveToNextPage, EditAction::NextPage, false},
    {QKeySequence::SelectNextPage, EditAction::NextPage, true},
    {QKeySequence::MoveToPreviousPage, EditAction::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, EditAction::PreviousPage, true},
    {QKeySequence::MoveToStartOfLine, EditAction::StartOfLine, false},
    {QKeySequence::SelectStartOfLine, EditAction::StartOfLine, true},
    {QKeySequence::MoveToEndOfLine, EditAction::EndOfLine, false},
    {QKeySequence::SelectEndOfLine, EditAction::EndOfLine, true},
    {QKeySequence::MoveToStartOfDocument, EditAction::StartOfDocument, false},
    {QKeySequence::SelectStartOfDocument, EditAction::StartOfDocument, true},
    {QKeySequence::MoveToEndOfDocument, EditAction::EndOfDocument, false},
    {QKeySequence::SelectEndOfDocument, EditAction::EndOfDocument, true},
    {QKeySequence::Undo, EditAction::Undo, false},
    {QKeySequence::Redo, EditAction::Redo, false},
    {QKeySequence::Cut, EditAction::Cut, false},
    {QKeySequence::Copy, EditAction::Copy, false},
    {QKeySequence::Paste, EditAction::Paste, false},
    {QKeySequence::SelectAll, EditAction::SelectAll, false},
    {QKeySequence::DeleteStartOfWord, EditAction::DeleteStartOfWord, false},
    {QKeySequence::DeleteEndOfWord, EditAction::DeleteEndOfWord, false},
    {QKeySequence::Delete, EditAction::Delete, false},
};

// The chord of the shared table that a key event is.
EditChord ChordOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods & Qt::MetaModifier) return {};
    EditKey key = EditKey::Other;
    switch (e->key()) {
    case Qt::Key_Left: key = EditKey::Left; break;
    case Qt::Key_Right: key = EditKey::Right; break;
    case Qt::Key_Up: key = EditKey::Up; break;
    case Qt::Key_Down: key = EditKey::Down; break;
    case Qt::Key_Home: key = EditKey::Home; break;
    case Qt::Key_End: key = EditKey::End; break;
    case Qt::Key_PageUp: key = EditKey::PageUp; break;
    case Qt::Key_PageDown: key = EditKey::PageDown; break;
    case Qt::Key_Insert: key = EditKey::Insert; break;
    case Qt::Key_Delete: key = EditKey::Delete; break;
    case Qt::Key_Backspace: key = EditKey::Backspace; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = EditKey::Return; break;
    case Qt::Key_A: key = EditKey::A; break;
    case Qt::Key_C: key = EditKey::C; break;
    case Qt::Key_V: key = EditKey::V; break;
    case Qt::Key_X: key = EditKey::X; break;
    case Qt::Key_Y: key = EditKey::Y; break;
    case Qt::Key_Z: key = EditKey::Z; break;
    default: return {};
    }
    std::uint8_t m = kNoModifier;
    if (mods & Qt::ControlModifier) m |= kCtrl;
    if (mods & Qt::ShiftModifier) m |= kShift;
    if (mods & Qt::AltModifier) m |= kAlt;
    return {key, m};
}

}  // namespace

KeyBinding BindingOf(const QKeyEvent* e) {
    // Tab moves the focus; the window decides where to.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return {};
    const EditChord chord = ChordOf(e);
    if (const EditBinding b = FindEditBinding(chord, kThisPlatform); b.action != EditAction::None) {
        return {b.action, b.extend};
    }
    // A chord of the table that its platform leaves unbound stays so (Ctrl+Shift+Z on Windows).
    if (chord.key == EditKey::Other) {
        for (const StandardBinding& b : kStandardKeys) {
            if (e->matches(b.key)) return {b.action, b.extend};
        }
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) && IsTypable(Units(e->text()))) return {.type = true};
    return {};
}

}  // namespace marvek

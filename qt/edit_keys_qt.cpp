#include "qt/edit_keys_qt.h"

#include <algorithm>
#include <iterator>
#include <utility>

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

// The keys the shared table names, as the toolkit codes them.
constexpr std::pair<int, EditKey> kTableKeys[] = {
    {Qt::Key_Left, EditKey::Left}, {Qt::Key_Right, EditKey::Right}, {Qt::Key_Up, EditKey::Up},
    {Qt::Key_Down, EditKey::Down}, {Qt::Key_Home, EditKey::Home}, {Qt::Key_End, EditKey::End},
    {Qt::Key_PageUp, EditKey::PageUp}, {Qt::Key_PageDown, EditKey::PageDown}, {Qt::Key_Insert, EditKey::Insert},
    {Qt::Key_Delete, EditKey::Delete}, {Qt::Key_Backspace, EditKey::Backspace}, {Qt::Key_Return, EditKey::Return},
    {Qt::Key_Enter, EditKey::Return}, {Qt::Key_A, EditKey::A}, {Qt::Key_C, EditKey::C}, {Qt::Key_V, EditKey::V},
    {Qt::Key_X, EditKey::X}, {Qt::Key_Y, EditKey::Y}, {Qt::Key_Z, EditKey::Z},
};

// The chord of the shared table that a key event is.
EditChord ChordOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods & Qt::MetaModifier) return {};
    const auto* named = std::find_if(std::begin(kTableKeys), std::end(kTableKeys),
                                     [e](const auto& k) { return k.first == e->key(); });
    if (named == std::end(kTableKeys)) return {};
    const EditKey key = named->second;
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

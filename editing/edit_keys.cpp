/*
 * Turns key chords into edit actions and back again, all from one table. FindEditBinding reads the
 * table by chord for key handling, ShortcutOf reads it by action for menus, and ChordText writes a
 * chord out as menus show it. A platform mask on each row lets one table serve Windows and Linux.
 */
#include "editing/edit_keys.h"

#include <iterator>

namespace marvek {

namespace {

// Flags, so one entry can hold both platforms. Bit() turns an EditPlatform into the flag that a
// row's mask is tested against.
enum Platforms : std::uint8_t { kWindows = 1, kLinux = 2, kBoth = kWindows | kLinux };

// One row of the table: a chord, the action it gives, whether it keeps the anchor, and the
// platforms it applies on.
struct Entry {
    EditChord chord;
    EditAction action;
    bool extend;
    std::uint8_t platforms;
};

using K = EditKey;
using A = EditAction;
// Both flags at once, 1 | 2 = 3: the chord holds Ctrl and Shift and nothing else.
constexpr std::uint8_t kCtrlShift = kCtrl | kShift;

// Where one action has several chords on a platform, the first is the one menus show.
constexpr Entry kTable[] = {
    {{K::Right, 0}, A::NextChar, false, kBoth},
    {{K::Right, kShift}, A::NextChar, true, kBoth},
    {{K::Left, 0}, A::PreviousChar, false, kBoth},
    {{K::Left, kShift}, A::PreviousChar, true, kBoth},
    {{K::Right, kCtrl}, A::NextWord, false, kBoth},
    {{K::Right, kCtrlShift}, A::NextWord, true, kBoth},
    {{K::Left, kCtrl}, A::PreviousWord, false, kBoth},
    {{K::Left, kCtrlShift}, A::PreviousWord, true, kBoth},
    {{K::Down, 0}, A::NextLine, false, kBoth},
    {{K::Down, kShift}, A::NextLine, true, kBoth},
    {{K::Up, 0}, A::PreviousLine, false, kBoth},
    {{K::Up, kShift}, A::PreviousLine, true, kBoth},
    {{K::PageDown, 0}, A::NextPage, false, kBoth},
    {{K::PageDown, kShift}, A::NextPage, true, kBoth},
    {{K::PageUp, 0}, A::PreviousPage, false, kBoth},
    {{K::PageUp, kShift}, A::PreviousPage, true, kBoth},
    {{K::Home, 0}, A::StartOfLine, false, kBoth},
    {{K::Home, kShift}, A::StartOfLine, true, kBoth},
    {{K::End, 0}, A::EndOfLine, false, kBoth},
    {{K::End, kShift}, A::EndOfLine, true, kBoth},
    {{K::Home, kCtrl}, A::StartOfDocument, false, kBoth},
    {{K::Home, kCtrlShift}, A::StartOfDocument, true, kBoth},
    {{K::End, kCtrl}, A::EndOfDocument, false, kBoth},
    {{K::End, kCtrlShift}, A::EndOfDocument, true, kBoth},

    {{K::Z, kCtrl}, A::Undo, false, kBoth},
    // The Windows edit control's own second undo key.
    {{K::Backspace, kAlt}, A::Undo, false, kWindows},
    // Linux desktops show Ctrl+Shift+Z; Ctrl+Y, the Windows key, works there too.
    {{K::Z, kCtrlShift}, A::Redo, false, kLinux},
    {{K::Y, kCtrl}, A::Redo, false, kBoth},
    {{K::X, kCtrl}, A::Cut, false, kBoth},
    {{K::Delete, kShift}, A::Cut, false, kBoth},
    {{K::C, kCtrl}, A::Copy, false, kBoth},
    {{K::Insert, kCtrl}, A::Copy, false, kBoth},
    {{K::V, kCtrl}, A::Paste, false, kBoth},
    {{K::Insert, kShift}, A::Paste, false, kBoth},
    {{K::A, kCtrl}, A::SelectAll, false, kBoth},

    {{K::Delete, 0}, A::Delete, false, kBoth},
    {{K::Backspace, 0}, A::Backspace, false, kBoth},
    {{K::Backspace, kShift}, A::Backspace, false, kBoth},
    {{K::Backspace, kCtrl}, A::DeleteStartOfWord, false, kBoth},
    {{K::Delete, kCtrl}, A::DeleteEndOfWord, false, kBoth},
    {{K::Return, 0}, A::InsertBreak, false, kBoth},
    {{K::Return, kShift}, A::InsertBreak, false, kBoth},
};

constexpr std::uint8_t Bit(EditPlatform p) { return p == EditPlatform::Windows ? kWindows : kLinux; }

// Indexed by EditKey's value, so the order must follow the enum. Other's entry is never printed.
constexpr const char16_t* kKeyNames[] = {
    u"", u"Left", u"Right", u"Up", u"Down", u"Home", u"End", u"PgUp", u"PgDown", u"Ins", u"Del",
    u"Backspace", u"Enter", u"A", u"C", u"V", u"X", u"Y", u"Z",
};
// The count must equal EditKey's members up to Z, so the names stay in step with the enum.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(EditKey::Z) + 1);

}  // namespace

// The first row whose chord equals the given one, key and modifiers alike, wins. Ctrl+Alt+Z
// therefore matches nothing and gets the default binding, None.
EditBinding FindEditBinding(EditChord chord, EditPlatform platform) {
    for (const Entry& e : kTable) {
        if (e.chord == chord && (e.platforms & Bit(platform))) return {e.action, e.extend};
    }
    return {};
}

// Rows that extend are skipped, so a menu shows the chord without Shift. For Redo on Linux,
// Ctrl+Shift+Z comes first; on Windows that row is masked out and Ctrl+Y is found.
EditChord ShortcutOf(EditAction action, EditPlatform platform) {
    for (const Entry& e : kTable) {
        if (e.action == action && !e.extend && (e.platforms & Bit(platform))) return e.chord;
    }
    return {};
}

// Modifiers go in a fixed order, Ctrl, Shift, Alt; {Z, kCtrlShift} gives "Ctrl+Shift+Z".
std::u16string ChordText(EditChord chord) {
    if (chord.key == EditKey::Other) return {};
    std::u16string s;
    if (chord.modifiers & kCtrl) s += u"Ctrl+";
    if (chord.modifiers & kShift) s += u"Shift+";
    if (chord.modifiers & kAlt) s += u"Alt+";
    return s + kKeyNames[static_cast<std::size_t>(chord.key)];
}

}  // namespace marvek

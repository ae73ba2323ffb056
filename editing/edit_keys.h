// The keys of an edit box and the commands they give, one table for every front end.
#pragma once

#include <cstdint>
#include <string>

namespace marvek {

// What a key or a menu item does in a box.
enum class EditAction : std::uint8_t {
    None, NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage, PreviousPage,
    StartOfLine, EndOfLine, StartOfDocument, EndOfDocument, Undo, Redo, Cut, Copy, Paste, Delete, SelectAll,
    DeleteStartOfWord, DeleteEndOfWord, Backspace, InsertBreak,
};

// The keys the table names. Letters are the letter on the key as the keyboard layout has it,
// so Ctrl+Z undoes on a German keyboard too.
enum class EditKey : std::uint8_t {
    Other, Left, Right, Up, Down, Home, End, PageUp, PageDown, Insert, Delete, Backspace, Return,
    A, C, V, X, Y, Z,
};

enum EditModifier : std::uint8_t { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

// A key with the modifiers held. A front end leaves out modifiers that change no binding
// (the keypad's, say) and gives Other for keys that have none; Meta or Super held makes no
// chord of the table's.
struct EditChord {
    EditKey key = EditKey::Other;
    std::uint8_t modifiers = kNoModifier;
    bool operator==(const EditChord&) const = default;
};

enum class EditPlatform : std::uint8_t { Windows, Linux };

// The platform this build runs on.
constexpr EditPlatform kThisPlatform =
#ifdef _WIN32
    EditPlatform::Windows;
#else
    EditPlatform::Linux;
#endif

struct EditBinding {
    EditAction action = EditAction::None;
    bool extend = false;  // moves the caret and keeps the anchor
};

// What the chord does on the platform; None for a chord the table does not bind, which a
// front end may then give to its platform's own key bindings or to typing.
EditBinding FindEditBinding(EditChord chord, EditPlatform platform);

// The chord a menu shows beside the action, the first the table binds to it on the
// platform; Other when there is none.
EditChord ShortcutOf(EditAction action, EditPlatform platform);
// "Ctrl+Shift+Z": the chord as menus write it. Empty for Other.
std::u16string ChordText(EditChord chord);

}  // namespace marvek

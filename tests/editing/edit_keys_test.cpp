// The key table that both front ends share: what each chord does on each platform, and the
// shortcuts that menus show.
#include <gtest/gtest.h>

#include "editing/edit_keys.h"
#include "tests/editing/edit_test_util.h"

namespace marvek {
namespace {

using testing::Printable;
using K = EditKey;
using A = EditAction;
// Each chord in the table is looked up once for each of these two platforms.
constexpr EditPlatform kWin = EditPlatform::Windows, kLinux = EditPlatform::Linux;

// One row per chord: the action FindEditBinding should give on each platform, and whether the
// chord extends the selection.
struct ChordCase {
    EditChord chord;
    A onWindows, onLinux;
    bool extend;
};

// Some chords are bound on one platform only. Ctrl+Shift+Z redoes only on Linux and Alt+Backspace
// undoes only on Windows; A::None marks the platform where the chord gives no action.
const ChordCase kChords[] = {
    {{K::Z, kCtrl}, A::Undo, A::Undo, false},
    {{K::Y, kCtrl}, A::Redo, A::Redo, false},
    {{K::Z, kCtrl | kShift}, A::None, A::Redo, false},
    {{K::Backspace, kAlt}, A::Undo, A::None, false},
    {{K::X, kCtrl}, A::Cut, A::Cut, false},
    {{K::Delete, kShift}, A::Cut, A::Cut, false},
    {{K::C, kCtrl}, A::Copy, A::Copy, false},
    {{K::Insert, kCtrl}, A::Copy, A::Copy, false},
    {{K::V, kCtrl}, A::Paste, A::Paste, false},
    {{K::Insert, kShift}, A::Paste, A::Paste, false},
    {{K::A, kCtrl}, A::SelectAll, A::SelectAll, false},
    {{K::Right, kShift}, A::NextChar, A::NextChar, true},
    {{K::Left, kCtrl | kShift}, A::PreviousWord, A::PreviousWord, true},
    {{K::End, kCtrl}, A::EndOfDocument, A::EndOfDocument, false},
    {{K::PageDown, 0}, A::NextPage, A::NextPage, false},
    {{K::Backspace, kShift}, A::Backspace, A::Backspace, false},
    {{K::Backspace, kCtrl}, A::DeleteStartOfWord, A::DeleteStartOfWord, false},
    {{K::Delete, kCtrl}, A::DeleteEndOfWord, A::DeleteEndOfWord, false},
    {{K::Return, kShift}, A::InsertBreak, A::InsertBreak, false},
    // Unbound: left to the platform or to typing.
    {{K::Y, kCtrl | kShift}, A::None, A::None, false},
    {{K::Z, kAlt}, A::None, A::None, false},
    {{K::Return, kCtrl}, A::None, A::None, false},
    {{K::Other, kCtrl}, A::None, A::None, false},
};

TEST(EditKeys, EachChordDoesWhatItsPlatformExpects) {
    for (const ChordCase& c : kChords) {
        // Names the chord in every failure inside the loop, so a failing row can be told apart
        // from the others.
        SCOPED_TRACE(Printable(ChordText(c.chord)));
        const EditBinding onWin = FindEditBinding(c.chord, kWin), onLinux = FindEditBinding(c.chord, kLinux);
        EXPECT_EQ(onWin.action, c.onWindows);
        EXPECT_EQ(onLinux.action, c.onLinux);
        // The two platforms' extend flags are ORed, so a row expecting true passes if either
        // platform extends; the test cannot tell which one did.
        EXPECT_EQ(onWin.extend || onLinux.extend, c.extend);
    }
}

// What a menu shows for an action on each platform; an empty text means the action has no
// shortcut.
struct ShortcutCase {
    A action;
    std::u16string_view onWindows, onLinux;
};

// Redo is the only row that differs by platform: Ctrl+Y on Windows, Ctrl+Shift+Z on Linux. This
// holds even though kChords binds Ctrl+Y to Redo on Linux too.
const ShortcutCase kShortcuts[] = {
    {A::Undo, u"Ctrl+Z", u"Ctrl+Z"},
    {A::Redo, u"Ctrl+Y", u"Ctrl+Shift+Z"},
    {A::Cut, u"Ctrl+X", u"Ctrl+X"},
    {A::Copy, u"Ctrl+C", u"Ctrl+C"},
    {A::Paste, u"Ctrl+V", u"Ctrl+V"},
    {A::SelectAll, u"Ctrl+A", u"Ctrl+A"},
    {A::NextChar, u"Right", u"Right"},  // the move, not the selecting chord
    {A::None, u"", u""},
};

TEST(EditKeys, MenusShowThePlatformsFirstChord) {
    for (const ShortcutCase& c : kShortcuts) {
        // Printable turns the expected UTF-16 text into ASCII for the failure message.
        EXPECT_EQ(ChordText(ShortcutOf(c.action, kWin)), c.onWindows) << Printable(c.onWindows);
        EXPECT_EQ(ChordText(ShortcutOf(c.action, kLinux)), c.onLinux) << Printable(c.onLinux);
    }
    // ChordText also formats a chord that no menu shows: the modifier first, then the key, joined
    // by "+".
    EXPECT_EQ(ChordText({K::Backspace, kAlt}), u"Alt+Backspace");
}

}  // namespace
}  // namespace marvek

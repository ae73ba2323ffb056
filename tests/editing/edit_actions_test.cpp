// Which actions a box offers in each state, for every action that either platform's key table
// or the context menu reaches, and what an offered edit then does.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "editing/edit_actions.h"
#include "editing/edit_menu.h"

namespace marvek {
namespace {

using A = EditAction;

struct BoxState {
    const char* name;
    std::u16string text;
    Offset anchor, caret;
    bool withUndo;  // one typed step to take back
    EditContext context;
    std::set<A> unavailable;  // of the actions the keys and the menu reach
};

// Everything an editable box does not offer in that state, or a read-only one.
const BoxState kStates[] = {
    {"ReadOnly", u"ab cd", 1, 3, true, {.editable = false, .clipboardHasText = true},
     {A::Undo, A::Redo, A::Cut, A::Delete, A::Paste, A::DeleteStartOfWord, A::DeleteEndOfWord, A::Backspace,
      A::InsertBreak}},
    {"Empty", u"", 0, 0, false, {.clipboardHasText = true}, {A::Undo, A::Redo, A::Cut, A::Copy, A::Delete, A::SelectAll}},
    {"AllSelected", u"ab cd", 0, 5, true, {.clipboardHasText = true}, {A::Redo, A::SelectAll}},
    {"AllSelectedBackwards", u"ab cd", 5, 0, false, {.clipboardHasText = true}, {A::Undo, A::Redo, A::SelectAll}},
    {"EmptyClipboard", u"ab cd", 2, 2, false, {.clipboardHasText = false},
     {A::Undo, A::Redo, A::Cut, A::Copy, A::Delete, A::Paste}},
    {"PartlySelectedWithUndo", u"ab cd", 1, 4, true, {.clipboardHasText = true}, {A::Redo}},
};

EditBoxModel ModelOf(const BoxState& s) {
    EditBoxModel m;
    // Typed into an empty box, the text is one step that Undo would take back.
    if (s.withUndo) m.replace(0, 0, s.text, EditKind::Typing);
    else m.setText(s.text);
    m.select(s.anchor, s.caret);
    return m;
}

// Every action a chord of either platform's table or an item of the menu gives.
std::set<A> ReachableActions() {
    std::set<A> actions;
    for (EditPlatform platform : {EditPlatform::Windows, EditPlatform::Linux})
        for (int key = 0; key <= static_cast<int>(EditKey::Z); ++key)
            for (std::uint8_t mods = 0; mods < 8; ++mods) {
                const EditBinding b = FindEditBinding({static_cast<EditKey>(key), mods}, platform);
                if (b.action != A::None) actions.insert(b.action);
            }
    for (A action : kEditMenu)
        if (action != A::None) actions.insert(action);
    return actions;
}

void PrintTo(const BoxState& s, std::ostream* os) { *os << s.name; }

class Availability : public ::testing::TestWithParam<BoxState> {};

TEST_P(Availability, ForEveryActionTheKeysAndTheMenuReach) {
    const BoxState& s = GetParam();
    const EditBoxModel m = ModelOf(s);
    const std::set<A> reachable = ReachableActions();
    EXPECT_GE(reachable.size(), 20u);
    for (A action : reachable) {
        const bool expected = !s.unavailable.contains(action);
        EXPECT_EQ(IsEditActionAvailable(action, m, s.context), expected) << "action " << static_cast<int>(action);
    }
    EXPECT_FALSE(IsEditActionAvailable(A::None, m, s.context));
}

INSTANTIATE_TEST_SUITE_P(States, Availability, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<BoxState>& info) { return std::string(info.param.name); });

TEST(ModelEdits, EachEditActionChangesTheTextAsItsKeyDoes) {
    struct Case {
        A action;
        Offset anchor, caret;
        std::u16string after;
    };
    const Case cases[] = {
        {A::Delete, 2, 2, u"ab\r\n\r\ncd"},
        {A::Delete, 1, 5, u"a\r\ncd"},        // the selection
        {A::Backspace, 7, 7, u"ab \r\ncd"},  // a break goes as one unit
        {A::DeleteStartOfWord, 2, 2, u" \r\n\r\ncd"},
        {A::DeleteEndOfWord, 0, 0, u"\r\n\r\ncd"},  // the word and the space after it
        {A::InsertBreak, 1, 1, u"a\r\nb \r\n\r\ncd"},
    };
    for (const Case& c : cases) {
        EditBoxModel m;
        m.setText(u"ab \r\n\r\ncd");
        m.select(c.anchor, c.caret);
        ASSERT_TRUE(IsModelEdit(c.action));
        EXPECT_FALSE(ApplyModelEdit(c.action, m).isEmpty());
        EXPECT_EQ(m.text(), c.after) << "action " << static_cast<int>(c.action);
        // Undo and Redo go through the same dispatch.
        ApplyModelEdit(A::Undo, m);
        EXPECT_EQ(m.text(), u"ab \r\n\r\ncd");
        ApplyModelEdit(A::Redo, m);
        EXPECT_EQ(m.text(), c.after);
    }
    for (A other : {A::Cut, A::Copy, A::Paste, A::SelectAll, A::NextLine, A::NextPage}) {
        EditBoxModel m;
        m.setText(u"ab");
        m.selectAll();
        EXPECT_FALSE(IsModelEdit(other));
        EXPECT_TRUE(ApplyModelEdit(other, m).isEmpty());
        EXPECT_EQ(m.text(), u"ab");
    }
}

}  // namespace
}  // namespace marvek

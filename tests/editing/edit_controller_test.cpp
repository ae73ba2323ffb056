// The edit box's behaviour without a window: the controller driven as a front end drives it,
// with a host and a clipboard that only record what they are asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editing/edit_controller.h"
#include "tests/editing/edit_test_util.h"
#include "window/listing_wrap.h"

namespace marvek {
namespace {

using testing::Repeat;

// Every character 10 wide.
class Tens : public TextMeasure {
public:
    double unitWidth(char16_t) const override { return 10.0; }
    double codePointWidth(char32_t) const override { return 10.0; }
};

constexpr int kLineHeight = 10;

struct FakeHost : EditHost {
    EditController* ctl = nullptr;
    int textChanges = 0, userTextChanges = 0, selectionChanges = 0, loopCalls = 0, announcements = 0, spareTime = 0;
    bool announcedText = false, announcedSelection = false, dragScroll = false;

    // A room 100 across and five lines tall.
    void fitView() override { ctl->setTextArea(100, 5 * kLineHeight); }
    void redraw() override {}
    void callWhenLoopIsBack() override { ++loopCalls; }
    void settleInSpareTime() override { ++spareTime; }
    void dragScrolling(bool on) override { dragScroll = on; }
    void notifyTextChanged(const EditChange&, bool byUser) override {
        ++textChanges;
        userTextChanges += byUser;
    }
    void notifySelectionChanged() override { ++selectionChanges; }
    void announce(bool text, bool selection) override {
        ++announcements;
        announcedText = text;
        announcedSelection = selection;
    }
    int notifications() const { return textChanges + selectionChanges + loopCalls; }
};

struct FakeClipboard : ClipboardAccess {
    std::u16string text, primary;
    bool withPrimary = false;
    Offset offeredFrom = -1, offeredTo = -1;

    bool hasText() const override { return !text.empty(); }
    void readText(const std::function<void(std::u16string_view)>& take) override {
        if (!text.empty()) take(text);
    }
    void offerText(const EditBoxModel& model, Offset from, Offset to) override {
        text = model.text().substr(from, to - from).toUnits();
    }
    bool hasPrimary() const override { return withPrimary; }
    std::u16string primaryText() const override { return primary; }
    void offerPrimary(const EditBoxModel&, Offset from, Offset to) override {
        offeredFrom = from;
        offeredTo = to;
    }
};

// A box as a front end makes one: its font set, the room fitted, then the loop back.
struct Box {
    FakeHost host;
    FakeClipboard clipboard;
    EditController ctl{host, clipboard};

    explicit Box(std::u16string text = {}) {
        host.ctl = &ctl;
        ctl.setWidths(std::make_shared<CharWidths>(std::make_shared<Tens>()), kLineHeight);
        ctl.focusIn();
        ctl.setText(BoxText(std::move(text)));
        loop();
        host = FakeHost{};
        host.ctl = &ctl;
    }
    void loop() { ctl.loopIsBack(); }
    const EditBoxModel& model() const { return ctl.model(); }
    // The y of the middle of a row of the view.
    static int row(int r) { return r * kLineHeight + kLineHeight / 2; }
};

struct UserEdit {
    const char* name;
    std::function<void(EditController&)> run;
};

// Each of the user's ways to change the text, on "alpha beta" with "beta" selected and text on
// the clipboard and in the primary selection.
const UserEdit kUserEdits[] = {
    {"Typing", [](EditController& c) { c.type(u"x"); }},
    {"Enter", [](EditController& c) { c.run(EditAction::InsertBreak); }},
    {"Backspace", [](EditController& c) { c.run(EditAction::Backspace); }},
    {"Delete", [](EditController& c) { c.run(EditAction::Delete); }},
    {"DeleteWord", [](EditController& c) { c.run(EditAction::DeleteStartOfWord); }},
    {"Cut", [](EditController& c) { c.run(EditAction::Cut); }},
    {"Paste", [](EditController& c) { c.run(EditAction::Paste); }},
    {"Replace", [](EditController& c) { c.replace(0, 5, u"gamma"); }},
    {"ReplaceAll", [](EditController& c) { c.replaceAll(u"gamma"); }},
    {"Drop", [](EditController& c) { c.drop(0, Box::row(0), u"gamma"); }},
    {"MiddleClick", [](EditController& c) { c.middleClick(0, Box::row(0)); }},
    {"Composition", [](EditController& c) { c.commitComposition(0, 0, u"中"); }},
};

void PrintTo(const UserEdit& e, std::ostream* os) { *os << e.name; }

class UserEdits : public ::testing::TestWithParam<UserEdit> {
protected:
    void SetUp() override {
        box.ctl.select(6, 10);
        box.clipboard.text = u"gamma";
        box.clipboard.primary = u"delta";
        box.clipboard.withPrimary = true;
        box.loop();
        box.host = FakeHost{};
        box.host.ctl = &box.ctl;
    }
    Box box{u"alpha beta"};
};

TEST_P(UserEdits, ChangeAnEditableBoxAndAreHeardOnce) {
    const std::u16string before = box.model().text().toUnits();
    GetParam().run(box.ctl);
    EXPECT_NE(box.model().text(), before);
    EXPECT_EQ(box.host.textChanges, 1);
    EXPECT_EQ(box.host.userTextChanges, 1);
}

TEST_P(UserEdits, LeaveAReadOnlyBoxAndItsListenersAlone) {
    box.ctl.setReadOnly(true);
    const std::u16string before = box.model().text().toUnits();
    const std::u16string clipboard = box.clipboard.text;
    GetParam().run(box.ctl);
    EXPECT_EQ(box.model().text(), before);
    EXPECT_EQ(box.clipboard.text, clipboard);
    EXPECT_EQ(box.host.notifications(), 0);
    EXPECT_FALSE(box.model().canUndo());
}

INSTANTIATE_TEST_SUITE_P(Cases, UserEdits, ::testing::ValuesIn(kUserEdits),
                         [](const ::testing::TestParamInfo<UserEdit>& info) { return std::string(info.param.name); });

TEST(EditController, TheProgramStillWritesAReadOnlyBoxAndTheHighlightGoesWithTheOldText) {
    Box b(u"0123456789");
    b.ctl.setReadOnly(true);
    b.ctl.setLinkedRange(2, 4, u"other");
    b.ctl.appendText(std::u16string_view(u"abc"));
    EXPECT_EQ(b.model().text(), u"0123456789abc");
    EXPECT_EQ(b.host.textChanges, 1);
    EXPECT_EQ(b.host.userTextChanges, 0);
    EXPECT_EQ(b.ctl.linkedEnd(), 0);
    EXPECT_EQ(b.ctl.linkedName(), u"");
}

TEST(EditController, ListenersHearEachEditAtOnceAndScreenReadersOnceTheLoopIsBack) {
    Box b;
    for (int i = 0; i < 5; ++i) b.ctl.type(u"x");
    b.ctl.appendText(std::u16string_view(u"yz"));
    EXPECT_EQ(b.host.textChanges, 6);
    EXPECT_EQ(b.host.selectionChanges, 6);
    EXPECT_EQ(b.host.loopCalls, 1);
    EXPECT_EQ(b.host.announcements, 0);
    b.loop();
    EXPECT_EQ(b.host.announcements, 1);
    EXPECT_TRUE(b.host.announcedText);
    EXPECT_TRUE(b.host.announcedSelection);
    // A caret move alone: the next turn of the loop says only that.
    b.ctl.run(EditAction::StartOfDocument);
    EXPECT_EQ(b.host.loopCalls, 2);
    b.loop();
    EXPECT_EQ(b.host.announcements, 2);
    EXPECT_FALSE(b.host.announcedText);
    EXPECT_TRUE(b.host.announcedSelection);
    // A move that moves nothing tells nobody.
    const int selections = b.host.selectionChanges;
    b.ctl.run(EditAction::StartOfDocument);
    EXPECT_EQ(b.host.selectionChanges, selections);
}

// Twenty lines of "line N" in a view of five.
std::u16string Lines() {
    std::u16string s;
    for (int i = 0; i < 20; ++i) s += u"line " + std::u16string(1, char16_t(u'a' + i)) + u"\r\n";
    return s;
}

TEST(EditController, PressAndDragSelectAndPastTheEdgeTheViewKeepsScrolling) {
    Box b(Lines());
    b.ctl.press(20, Box::row(1), false);
    EXPECT_EQ(b.model().caret(), b.ctl.lines().lineStart(1) + 2);
    b.ctl.dragTo(40, Box::row(3));
    EXPECT_EQ(b.model().anchor(), b.ctl.lines().lineStart(1) + 2);
    EXPECT_EQ(b.model().caret(), b.ctl.lines().lineStart(3) + 4);
    EXPECT_FALSE(b.host.dragScroll);
    // Below the room: the last line in view, and each tick one line further.
    b.ctl.dragTo(0, Box::row(9));
    EXPECT_TRUE(b.host.dragScroll);
    EXPECT_EQ(b.model().caretLine(), 4);
    b.ctl.dragTick();
    b.ctl.dragTick();
    EXPECT_EQ(b.ctl.topLine(), 2);
    EXPECT_EQ(b.model().caretLine(), 6);
    EXPECT_EQ(b.model().anchor(), b.ctl.lines().lineStart(1) + 2);
    // The selection is offered as the primary selection as it grows.
    EXPECT_EQ(b.clipboard.offeredTo, b.model().caret());
    b.ctl.release();
    EXPECT_FALSE(b.host.dragScroll);
    // Moves after the release select nothing more.
    b.ctl.dragTo(0, Box::row(0));
    EXPECT_EQ(b.model().caretLine(), 6);
}

TEST(EditController, ADoubleClickSelectsAWordAndShiftExtendsAPress) {
    Box b(u"alpha beta gamma");
    b.ctl.doubleClick(75, Box::row(0));  // inside "beta"
    EXPECT_EQ(b.model().selectionStart(), 6);
    EXPECT_EQ(b.model().selectionEnd(), 10);
    b.ctl.release();
    b.ctl.press(0, Box::row(0), false);
    b.ctl.press(160, Box::row(1), true);  // the text's end
    EXPECT_EQ(b.model().anchor(), 0);
    EXPECT_EQ(b.model().caret(), 16);
}

TEST(EditController, TheRightButtonMovesTheCaretOnlyWithoutASelection) {
    Box b(u"alpha beta");
    b.ctl.rightClick(30, Box::row(0));
    EXPECT_EQ(b.model().caret(), 3);
    b.ctl.select(6, 10);
    b.ctl.rightClick(30, Box::row(0));
    EXPECT_EQ(b.model().selectionStart(), 6);
    EXPECT_EQ(b.model().selectionEnd(), 10);
}

TEST(EditController, APasteOfMegabytesAndItsUndoBringTheCaretIntoView) {
    Box b(u"top");
    b.clipboard.text = Repeat(u"41 42 43 44 45 46 47 48 49 4A\r\n", 1 << 16);
    b.ctl.run(EditAction::Paste);
    b.loop();
    EXPECT_TRUE(b.ctl.isCaretInView());
    EXPECT_GT(b.ctl.topLine(), 1000);
    EXPECT_EQ(b.ctl.view().firstLine(), b.ctl.topLine());
    b.ctl.run(EditAction::Undo);
    b.loop();
    EXPECT_EQ(b.model().text(), u"top");
    EXPECT_TRUE(b.ctl.isCaretInView());
    EXPECT_EQ(b.ctl.topLine(), 0);
}

// A listing taken over whole, as 按钮1 writes one, and a long text set anew: what the view does
// not show is wrapped, and the listing given room to grow where that costs nothing, in spare
// time, so that neither the click nor the first key after it pays for it; the lines are those
// a fresh wrap gives.
TEST(EditController, WhatTheViewDoesNotNeedIsDoneInSpareTime) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "41 4A D6 ";
    Box listing, text;
    listing.ctl.setWrapRule(WrapRuleOf(marvek::Box::编辑框2));  // as the window's listing's box
    listing.ctl.appendText(BoxText::FromAscii(Text(bytes)));
    text.ctl.setText(BoxText(Repeat(u"alpha beta gamma\r\n", 20000)));
    listing.loop();
    text.loop();
    EXPECT_FALSE(text.ctl.lines().isSettled());
#if !defined(_WIN32)
    EXPECT_TRUE(listing.model().text().wantsRoom());
#endif
    for (Box* b : {&listing, &text}) {
        const bool work = b->model().text().wantsRoom() || !b->ctl.lines().isSettled();
        EXPECT_EQ(b->host.spareTime > 0, work);
        int slices = 1;
        while (!b->ctl.settleSome()) ++slices;
        EXPECT_GT(slices, b == &text ? 1 : 0);
        EXPECT_FALSE(b->model().text().wantsRoom());
        EditBoxLines fresh = b->ctl.lines();
        fresh.setWrapWidth(fresh.wrapWidth() + 1);
        fresh.setWrapWidth(fresh.wrapWidth() - 1);
        EXPECT_EQ(testing::Starts(b->ctl.lines()), testing::Starts(fresh));
    }
    listing.ctl.type(u"x");
    EXPECT_EQ(listing.model().text(), TextRef::Ascii(bytes + "x"));
}

struct DropCase {
    const char* name;
    bool readOnly;
    std::u16string text;
    bool taken;
    std::u16string after;
};

const DropCase kDrops[] = {
    {"TextGoesWhereItIsDropped", false, u"XY", true, u"abXYcd"},
    {"LoneBreaksBecomeCrLf", false, u"X\nY", true, u"abX\r\nYcd"},
    {"NothingToDrop", false, u"", false, u"abcd"},
    {"ReadOnlyBox", true, u"XY", false, u"abcd"},
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class Drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(Drop, FollowsThePasteRules) {
    const DropCase& c = GetParam();
    Box b(u"abcd");
    b.ctl.setReadOnly(c.readOnly);
    EXPECT_EQ(b.ctl.takesDrop(!c.text.empty()), c.taken);
    EXPECT_EQ(b.ctl.drop(20, Box::row(0), c.text), c.taken);
    EXPECT_EQ(b.model().text(), c.after);
    if (c.taken) {
        b.ctl.run(EditAction::Undo);
        EXPECT_EQ(b.model().text(), u"abcd");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Drop, ::testing::ValuesIn(kDrops),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST(EditController, ALinkedRangeComesIntoViewAndEndsWithAnEdit) {
    Box b(Lines());
    b.ctl.setLinkedRange(b.ctl.lines().lineStart(12), b.ctl.lines().lineStart(13), u"box 2");
    EXPECT_LE(b.ctl.topLine(), 12);
    EXPECT_GT(b.ctl.topLine() + 5, 12);
    // Clamped to the text; empty for none.
    b.ctl.setLinkedRange(-5, 3);
    EXPECT_EQ(b.ctl.linkedStart(), 0);
    b.ctl.setLinkedRange(7, 7);
    EXPECT_EQ(b.ctl.linkedEnd(), 0);
    b.ctl.setLinkedRange(0, 3);
    b.ctl.type(u"x");
    EXPECT_EQ(b.ctl.linkedEnd(), 0);
}

TEST(EditController, ComposingReplacesTheSelectionAndItsResultIsAStepOfItsOwn) {
    Box b(u"ab");
    b.ctl.run(EditAction::EndOfDocument);
    b.ctl.type(u"c");
    b.ctl.select(0, 1);
    b.ctl.setPreedit(u"zh");
    EXPECT_EQ(b.model().text(), u"bc");
    EXPECT_EQ(b.ctl.preeditCursor(), 2);
    b.ctl.setPreedit({});
    b.ctl.commitComposition(0, 0, u"中");
    EXPECT_EQ(b.model().text(), u"中bc");
    b.ctl.run(EditAction::Undo);
    EXPECT_EQ(b.model().text(), u"bc");
}

TEST(EditController, LinesShowTheLinkedRangeUnderTheSelectionAndTheSelectionOnlyWithTheFocus) {
    // "ab\r\n" then "cd": the linked range covers the first line's break, the selection "bc".
    Box b(u"ab\r\ncd\x01");
    b.ctl.setLinkedRange(0, 3);
    b.ctl.select(1, 5);
    using H = EditController::Highlight;
    H h[2];
    ASSERT_EQ(b.ctl.highlightsOf(0, h), 2);
    EXPECT_FALSE(h[0].selected);
    EXPECT_EQ(h[0].from, 0);
    EXPECT_EQ(h[0].to, 2);
    EXPECT_TRUE(h[0].lineBreak);
    EXPECT_TRUE(h[1].selected);
    EXPECT_EQ(h[1].from, 1);
    EXPECT_EQ(h[1].to, 2);
    EXPECT_TRUE(h[1].lineBreak);
    ASSERT_EQ(b.ctl.highlightsOf(1, h), 1);
    EXPECT_EQ(h[0].from, 0);
    EXPECT_EQ(h[0].to, 1);
    EXPECT_FALSE(h[0].lineBreak);
    // A control character is drawn as its picture.
    EXPECT_EQ(b.ctl.shownLine(1), u"cd\u2401");
    b.ctl.focusOut();
    EXPECT_EQ(b.ctl.highlightsOf(1, h), 0);
    EXPECT_EQ(b.ctl.highlightsOf(0, h), 1);
}

}  // namespace
}  // namespace marvek

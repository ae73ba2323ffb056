// The view of an edit box without a window: which lines show, where Up, Down and the page keys
// take the caret, and which position a point stands for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editing/edit_view.h"
#include "tests/editing/edit_test_util.h"

namespace marvek {
namespace {

using testing::Repeat;

// Latin 10 wide, ideographs and characters beyond the first plane 20, as a box's font might.
class TenAndTwenty : public TextMeasure {
public:
    double unitWidth(char16_t u) const override { return u >= 0x2E80 ? 20.0 : 10.0; }
    double codePointWidth(char32_t) const override { return 20.0; }
};

// A box of `width` units across and `rows` lines tall, holding `text` with the caret at 0.
struct Box {
    EditBoxModel model;
    MeasuredLines geometry{model, std::make_shared<CharWidths>(std::make_shared<TenAndTwenty>())};
    EditView view{model, geometry};

    Box(std::u16string text, double width, Offset rows) {
        model.lines().setWidths(std::make_shared<CharWidths>(std::make_shared<TenAndTwenty>()));
        model.lines().setWrapWidth(width);
        model.setText(std::move(text));
        view.setLinesInView(rows);
    }
    Offset caretLine() const { return model.caretLine(); }
    // Where the caret stands across its line.
    double caretX() const { return geometry.xOf(model.caretLine(), model.caret()); }
    // The caret's row in the view after the view has settled.
    Offset caretRow() {
        view.settle();
        return model.caretLine() - view.firstLine();
    }
};

TEST(VerticalMoves, KeepTheirColumnAcrossShortLines) {
    Box b(u"abcdefgh\r\nab\r\n\r\nabcdefghij", 1000, 10);
    b.model.moveCaret(6, false);  // after "abcdef"
    ASSERT_EQ(b.caretX(), 60);
    b.view.moveVertically(1, false);
    EXPECT_EQ(b.model.caret(), 12);  // the end of "ab"
    b.view.moveVertically(1, false);
    EXPECT_EQ(b.model.caret(), 14);  // the empty line
    b.view.moveVertically(1, false);
    EXPECT_EQ(b.model.caret(), 22);  // back at x 60
    b.view.moveVertically(-3, true);
    EXPECT_EQ(b.model.caret(), 6);
    EXPECT_EQ(b.model.anchor(), 22);
    // Any other move starts a new column.
    b.model.moveCaret(1, false);
    b.view.forgetGoal();
    b.view.moveVertically(3, false);
    EXPECT_EQ(b.model.caret(), 17);
}

TEST(VerticalMoves, KeepTheirColumnAcrossWrappedLinesAndWideCharacters) {
    // Ten characters a line: "0123456789" wraps after each ten; ideographs take two places.
    Box b(Repeat(u"0123456789", 3) + u"\r\n中文中文", 100, 10);
    ASSERT_EQ(b.model.lines().lineCount(), 4);
    b.model.moveCaret(5, false);
    b.view.moveVertically(1, false);
    EXPECT_EQ(b.model.caret(), 15);
    b.view.moveVertically(2, false);
    // x 50 falls in the middle of the third ideograph: past its middle is after it.
    EXPECT_EQ(b.caretLine(), 3);
    EXPECT_EQ(b.model.caret(), 32 + 3);
    b.view.moveVertically(-1, false);
    EXPECT_EQ(b.model.caret(), 25);
    // The end of a wrapped line is reached upstream: the caret stays on that line.
    b.model.moveCaret(9, false);
    b.view.forgetGoal();
    b.model.move(CaretMove::EndOfLine, false);
    const Offset end = b.model.caret();
    b.view.moveVertically(1, false);
    EXPECT_EQ(b.model.caret(), end + 10);
    EXPECT_TRUE(b.model.isUpstream());
    EXPECT_EQ(b.caretLine(), 1);
}

struct PageCase {
    const char* name;
    Offset startLine;
    bool down;
    Offset caretLine, firstLine;
};

// Ten lines of "line" with a view of four; the caret starts at the start of a line, with that
// line at the top of the view where it can be.
const PageCase kPages[] = {
    {"DownFromTheTop", 0, true, 4, 4},
    {"DownFromTheMiddle", 4, true, 8, 6},
    {"DownAtTheEnd", 9, true, 9, 6},
    {"UpFromTheEnd", 9, false, 5, 2},
    {"UpFromTheMiddle", 5, false, 1, 1},
    {"UpAtTheTop", 0, false, 0, 0},
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class Page : public ::testing::TestWithParam<PageCase> {};

TEST_P(Page, TurnsTheViewAndTheCaretTogether) {
    const PageCase& c = GetParam();
    Box b(Repeat(u"line\r\n", 9) + u"line", 1000, 4);
    b.model.moveCaret(b.model.lines().lineStart(c.startLine), false);
    b.view.setFirstLine(c.startLine);
    b.view.turnPage(c.down, false);
    EXPECT_EQ(b.caretLine(), c.caretLine);
    b.view.settle();
    EXPECT_EQ(b.view.firstLine(), c.firstLine);
    EXPECT_EQ(b.caretX(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Page, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(View, FirstLineStaysInRange) {
    Box b(Repeat(u"x\r\n", 9) + u"x", 1000, 4);
    EXPECT_EQ(b.view.maxFirstLine(), 6);
    b.view.setFirstLine(100);
    EXPECT_EQ(b.view.firstLine(), 6);
    b.view.setFirstLine(-3);
    EXPECT_EQ(b.view.firstLine(), 0);
    // A text that shrinks under the view: the top line comes back into range.
    b.view.setFirstLine(6);
    b.model.setText(u"x");
    EXPECT_EQ(b.view.topLine(), 0);
}

// After each of these the caret's line is in view once the view settles.
TEST(View, ScrollsTheCaretIntoViewAfterAnEditAPasteAndAnUndo) {
    Box b(u"", 100, 5);
    // Typing at the end of a growing text.
    for (int i = 0; i < 20; ++i) {
        b.model.type(u"0123456789");
        b.view.followCaret();
        const Offset row = b.caretRow();
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 5);
    }
    EXPECT_EQ(b.view.firstLine(), 15);
    // A paste of megabytes: the caret ends on the last line, at the bottom of the view.
    b.model.moveCaret(0, false);
    b.view.setFirstLine(0);
    const std::u16string big = Repeat(u"41 42 43 44 45 46 47 48 49 4A\r\n", 1 << 16);
    b.model.paste(big);
    b.view.followCaret();
    EXPECT_EQ(b.caretRow(), 4);
    EXPECT_EQ(b.view.firstLine(), b.caretLine() - 4);
    // An undo takes the caret back to the top: the view follows it there.
    b.model.undo();
    b.view.followCaret();
    EXPECT_EQ(b.model.caret(), 0);
    EXPECT_EQ(b.caretRow(), 0);
    EXPECT_EQ(b.view.firstLine(), 0);
}

struct HitCase {
    const char* name;
    std::u16string text;
    Offset row;
    double x;
    Offset pos;
    bool upstream;
};

// A box 100 wide and three rows tall, scrolled to its top.
const HitCase kHits[] = {
    {"StartOfAWrappedLine", Repeat(u"a", 25), 1, 0, 10, false},
    {"PastTheEndOfAWrappedLine", Repeat(u"a", 25), 0, 500, 10, true},
    {"PastTheEndOfTheLastLine", Repeat(u"a", 25), 2, 500, 25, false},
    {"BelowTheLastLine", u"ab\r\ncd", 7, 15, 6, false},
    {"AboveTheView", u"ab\r\ncd", -1, 15, 2, false},
    {"BeforeTheMiddleOfACharacter", u"abc", 0, 14, 1, false},
    {"AtTheMiddleOfACharacter", u"abc", 0, 15, 2, false},
    // A pair is one character 20 wide: the positions are before and after it, never inside.
    {"OnTheFirstHalfOfAPair", u"a\U0001F600b", 0, 19, 1, false},
    {"OnTheSecondHalfOfAPair", u"a\U0001F600b", 0, 20, 3, false},
    {"AfterAPair", u"a\U0001F600b", 0, 36, 4, false},
    // A control character is drawn as its picture, one character wide.
    {"OnAControlPicture", u"a\x01" u"b", 0, 16, 2, false},
    {"AfterAControlPicture", u"a\x01" u"b", 0, 26, 3, false},
    {"BeforeALineBreak", u"ab\r\ncd", 0, 500, 2, false},
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, GivesTheNearestCaretPosition) {
    const HitCase& c = GetParam();
    Box b(c.text, 100, 3);
    bool upstream = !c.upstream;
    EXPECT_EQ(b.view.positionAt(c.row, c.x, &upstream), c.pos);
    EXPECT_EQ(upstream, c.upstream);
    // And back: the position's x is where a click finds it again.
    const Offset line = b.model.lines().lineAt(c.pos, c.upstream);
    EXPECT_EQ(b.view.positionAtX(line, b.geometry.xOf(line, c.pos), &upstream), c.pos);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTest, ::testing::ValuesIn(kHits),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marvek

// Wrapping of an edit box's text into visual lines, without a toolkit.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "editing/edit_box_lines.h"
#include "tests/editing/edit_test_util.h"
#include "window/listing_wrap.h"

namespace marvek {
namespace {

using testing::Printable;
using testing::Random;
using testing::Repeat;
using testing::Seeds;
using testing::Starts;

// The lines as strings, breaks included, so a failure shows where it wrapped.
std::vector<std::string> Lines(const EditBoxLines& l) {
    std::vector<std::string> out;
    for (Offset i = 0; i < l.lineCount(); ++i) {
        out.push_back(Printable(l.text().substr(l.lineStart(i), l.lineNext(i) - l.lineStart(i)).toUnits()));
    }
    return out;
}

// The boxes under test wrap as the window's listing's box does, by the rule that finds a
// listing's lines quicker; any other text it walks as the plain rule does. The fresh wraps
// they are held against take the plain rule.
EditBoxLines ListingBox() {
    EditBoxLines l;
    l.setWrapRule(WrapRuleOf(Box::编辑框2));
    return l;
}

// Without a measure each character is one unit wide, so widths are counts.
EditBoxLines Wrapped(std::u16string text, double width) {
    EditBoxLines l = ListingBox();
    l.setWrapWidth(width);
    l.setText(std::move(text));
    return l;
}

struct WrapCase {
    const char* name;
    std::u16string text;
    double width;
    std::vector<std::u16string> lines;
};

const WrapCase kWrapCases[] = {
    {"empty", u"", 5, {u""}},
    {"fits", u"abc", 5, {u"abc"}},
    {"at_spaces", u"aaa bbb ccc", 7, {u"aaa bbb ", u"ccc"}},
    {"spaces_hang_past_the_edge", u"aaaa    b", 4, {u"aaaa    ", u"b"}},
    {"run_without_spaces", u"abcdefghij", 4, {u"abcd", u"efgh", u"ij"}},
    {"word_then_long_run", u"ab cdefghijkl", 5, {u"ab ", u"cdefg", u"hijkl"}},
    {"listing", u"41 42 D6 D0 ", 6, {u"41 42 ", u"D6 D0 "}},
    {"crlf", u"ab\r\ncd", 9, {u"ab\r\n", u"cd"}},
    {"trailing_crlf", u"ab\r\n", 9, {u"ab\r\n", u""}},
    {"empty_lines", u"\r\n\r\n", 9, {u"\r\n", u"\r\n", u""}},
    {"lone_lf_and_cr", u"a\nb\rc", 9, {u"a\n", u"b\r", u"c"}},
    {"cr_then_crlf", u"a\r\r\nb", 9, {u"a\r", u"\r\n", u"b"}},
    {"one_unit_per_line_at_least", u"abc", 0, {u"a", u"b", u"c"}},
    {"surrogate_pair_kept_whole", u"a😀b", 2, {u"a😀", u"b"}},
    {"a_line_holds_a_bounded_number_of_units", Repeat(u" ", EditBoxLines::kMaxLineUnits + 5) + u"ab", 9,
     {Repeat(u" ", EditBoxLines::kMaxLineUnits), u"     ab"}},
    {"ideographs_fill_the_line", u"abc 中文中文中文", 6, {u"abc 中文", u"中文中文"}},
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, GivesLines) {
    const WrapCase& c = GetParam();
    std::vector<std::string> expected;
    for (const auto& line : c.lines) expected.push_back(Printable(line));
    EXPECT_EQ(Lines(Wrapped(c.text, c.width)), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrap, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditBoxLines, LineEndsExcludeBreaks) {
    const EditBoxLines l = Wrapped(u"ab\r\ncd\nef\rgh ij", 3);
    const std::vector<Offset> ends{2, 6, 9, 13, 15};
    ASSERT_EQ(l.lineCount(), static_cast<Offset>(ends.size()));
    for (std::size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(l.lineEnd(static_cast<Offset>(i)), ends[i]) << i;
    EXPECT_TRUE(l.endsWithBreak(0));
    EXPECT_FALSE(l.endsWithBreak(3));
    // A position where a line wraps belongs to the next line, or upstream to this one.
    EXPECT_EQ(l.lineAt(13), 4);
    EXPECT_EQ(l.lineAt(13, true), 3);
    EXPECT_EQ(l.lineAt(4, true), 1);  // after a hard break there is no upstream
}

TEST(EditBoxLines, MeasuredWidthsWrapIdeographsAsWide) {
    EditBoxLines l;
    l.setWidths(std::make_shared<CharWidths>(std::make_shared<testing::FixedMeasure>()));
    l.setWrapWidth(6);
    l.setText(u"ab 中文中文\t\x01x");
    // Ideographs are two wide here; a tab hangs past the edge as a space does, and a control
    // character is measured as its picture.
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"ab \\u4E2D", "\\u6587\\u4E2D\\u6587\\u0009", "\\u0001x"}));
}

// The same text kept as UTF-16, which every other form must wrap alike.
EditBoxLines WideCopy(const EditBoxLines& l, std::shared_ptr<const CharWidths> widths = nullptr) {
    EditBoxLines fresh;
    fresh.setWidths(std::move(widths));
    fresh.setWrapWidth(l.wrapWidth());
    fresh.setText(BoxText::Wide(l.text().toUnits()));
    return fresh;
}

// Hex digits of unlike widths, as a proportional font draws them: a listing is then walked a
// piece at a time.
class Proportional : public TextMeasure {
public:
    double unitWidth(char16_t u) const override {
        if (u == u' ') return 0.5;
        if (u >= u'A' && u <= u'F') return 1.0 + (u - u'A') / 8.0;
        if (u >= u'a' && u <= u'f') return 0.75;
        return 1.0;
    }
    double codePointWidth(char32_t) const override { return 2.0; }
};

// A listing whose characters are all as wide has its lines counted rather than kept, and one
// in a proportional font is walked a piece at a time: either way they must be the lines a
// walk over the same text as UTF-16 finds, at every width, for every position, and after an
// edit.
TEST(EditBoxLines, ListingsCountedOrWalkedByPiecesAgreeWithTheWalk) {
    const std::u16string texts[] = {
        Repeat(u"41 42 D6 D0 ", 250), Repeat(u"4a ", 7), u"41 42 ", Repeat(u"FF ", 1001),
        // Not listings of whole pieces, walked as any text.
        Repeat(u"41 ", 30) + u"42", Repeat(u"41 ", 30) + u" 42 ", Repeat(u"41 ", 30) + u"4G ",
        Repeat(u"414 ", 30), Repeat(u"41\r\n", 30), Repeat(u"41 ", 30) + u"   " + Repeat(u"4F ", 30),
        Repeat(u"4F 5a ", 30) + u"x" + Repeat(u"E0 ", 30)};
    const std::shared_ptr<const CharWidths> measures[] = {
        nullptr, std::make_shared<CharWidths>(std::make_shared<Proportional>())};
    for (const std::u16string& text : texts) {
      for (const auto& widths : measures) {
        for (const double width : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.5, 8.0, 17.0, 100.0, 1e9}) {
            const std::string where = Printable(text.substr(0, 12)) + " width " + std::to_string(width) +
                                      (widths ? " proportional" : "");
            EditBoxLines l = ListingBox();
            l.setWidths(widths);
            l.setWrapWidth(width);
            l.setText(text);
            ASSERT_TRUE(l.text().isCompact());
            const EditBoxLines fresh = WideCopy(l, widths);
            ASSERT_EQ(Starts(l), Starts(fresh)) << where;
            ASSERT_EQ(l.lineCount(), fresh.lineCount()) << where;
            for (Offset pos = 0; pos <= l.size(); ++pos) {
                ASSERT_EQ(l.lineAt(pos), fresh.lineAt(pos)) << where << " at " << pos;
                ASSERT_EQ(l.lineAt(pos, true), fresh.lineAt(pos, true)) << where << " at " << pos;
            }
            for (Offset line = 0; line < l.lineCount(); ++line) {
                ASSERT_EQ(l.lineEnd(line), fresh.lineEnd(line)) << where << " line " << line;
                ASSERT_EQ(l.endsWithBreak(line), fresh.endsWithBreak(line)) << where << " line " << line;
            }
            ASSERT_FALSE(l.hasLine(l.lineCount())) << where;
            // An edit in the middle and one at the end.
            l.replace(l.size() / 2, 1, u"7");
            l.append(u"8 ");
            ASSERT_EQ(Starts(l), Starts(WideCopy(l, widths))) << where << " after edits";
        }
      }
    }
}

// Random edits, incremental re-wrapping and lazy settling must give exactly the lines that
// wrapping the final text from scratch gives. A text of ASCII is kept as bytes until an edit
// brings in anything else.
struct SmallEditsCase {
    const char* name;
    std::u16string base;
    std::uint32_t seed;
    double width;  // 0: chosen at random
    bool asciiOnly = false;  // the edits keep the text compact
};

const SmallEditsCase kSmallEdits[] = {
    {"mixed", u"", 1, 0},
    {"mixed_other_seed", u"", 77, 0},
    // Equal words filling each line exactly: an edit shifts every later line, far beyond
    // what one keystroke re-wraps at once.
    {"equal_words", Repeat(u"41 ", 20000), 5, 11},
    {"one_long_run", Repeat(u"4142", 8000), 9, 0},
    {"mixed_ascii", u"", 1, 0, true},
    {"equal_words_ascii", Repeat(u"41 ", 20000), 5, 11, true},
};

class SmallEdits : public ::testing::TestWithParam<SmallEditsCase> {};

TEST_P(SmallEdits, AgreeWithFreshWrap) {
    const SmallEditsCase& c = GetParam();
    Random rng(c.seed);
    const std::u16string pieces[] = {u"a", u"bb", u" ", u"  ", u"\r\n", u"\r", u"\n", u"word ", u"41 42 ",
                                     Repeat(u"x", 40), u"\t\x01", u"中文", u"😀"};
    const std::size_t choices = std::size(pieces) - (c.asciiOnly ? 2 : 0);
    auto randomText = [&](Offset n) {
        std::u16string s;
        for (Offset i = 0; i < n; ++i) s += pieces[rng.below(choices)];
        return s;
    };
    EditBoxLines l = ListingBox();
    l.setWrapWidth(c.width > 0 ? c.width : double(10 + rng.below(20)));
    l.setText(c.base.empty() ? randomText(300) : c.base);
    // Walked whole, or only as far as its first lines, the rest left to the edits and settling.
    if (rng.below(2)) {
        l.lineCount();
    } else {
        l.hasLine(3);
    }
    for (int step = 0; step < 120; ++step) {
        const Offset size = l.size();
        const Offset pos = rng.below(size + 1);
        const Offset length = rng.below(std::min<Offset>(size - pos, 30) + 1);
        const Offset how = rng.below(4);
        if (how == 0) {
            l.append(randomText(1 + rng.below(3)));
        } else {
            l.replace(pos, length, how == 1 ? std::u16string() : randomText(1 + rng.below(4)));
        }
        if (rng.below(3) == 0) l.settle(rng.below(50));
        if (c.asciiOnly) {
            ASSERT_TRUE(l.text().isCompact());
        }

        EditBoxLines fresh = WideCopy(l);
        // Asked-for lines are exact before settling is done ...
        const Offset probe = rng.below(l.size() + 1);
        ASSERT_EQ(l.lineStart(l.lineAt(probe)), fresh.lineStart(fresh.lineAt(probe)))
            << "seed " << c.seed << " step " << step << " pos " << probe;
        // ... and all of them once it is.
        l.settle(-1);
        ASSERT_TRUE(l.isSettled());
        ASSERT_EQ(Starts(l), Starts(fresh)) << "seed " << c.seed << " step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallEdits, ::testing::ValuesIn(kSmallEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// A new text is walked as far as it is read, the lines at its top say, and the rest in spare
// time a slice at a time, to the same lines as one walk.
TEST(EditBoxLines, ANewTextIsWalkedAsFarAsItIsReadAndTheRestInSlices) {
    const std::u16string text = Repeat(u"word 41 42 \u4E2D\u6587\r\n", 3000);
    EditBoxLines l = Wrapped(text, 9);
    EXPECT_EQ(l.lineStart(3), WideCopy(l).lineStart(3));
    EXPECT_FALSE(l.isSettled());
    int slices = 0;
    for (; !l.isSettled(); ++slices) l.settle(500);
    EXPECT_GE(slices, 12);
    EXPECT_EQ(Starts(l), Starts(WideCopy(l)));
}

TEST(EditBoxLines, AppendsAgreeWithOneWrap) {
    const std::u16string listing = Repeat(u"41 42 D6 D0 \r\n", 300);
    EditBoxLines pieces = ListingBox();
    pieces.setWrapWidth(17);
    pieces.lineCount();  // wrapped, so appends take the incremental path
    for (std::size_t i = 0; i < listing.size(); i += 3) {
        pieces.append(std::u16string_view(listing).substr(i, 3));
        if (i % 97 == 0) pieces.lineCount();
    }
    EXPECT_EQ(pieces.text(), listing);
    EXPECT_EQ(Starts(pieces), Starts(Wrapped(listing, 17)));
}

// Edits of any size, from one character to megabytes, at random places, some of them while
// earlier ones are still being settled: what a reader of the lines sees must always be a
// fresh wrap of the text. A failure names its seed; EDIT_BOX_LINES_SEED=<seed> runs that seed
// alone. Odd seeds wrap against measured widths, even ones count characters; seeds divisible
// by 3 edit in ASCII only, so the text stays compact.
class LargeEdits : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LargeEdits, AgreeWithFreshWrap) {
    const std::uint32_t seed = GetParam();
    Random rng(seed);
    const bool asciiOnly = seed % 3 == 0;
    const std::u16string mixed[] = {u"a", u"bb", u" ", u"\r\n", u"\r", u"\n", u"中文", u"😀",
                                    u"word ", u"41 ", u"41 42 ", Repeat(u"x", 50)};
    const std::u16string ascii[] = {u"a", u"bb", u" ", u"\r\n", u"\r", u"\n", u"\t\x01",
                                    u"word ", u"41 ", u"41 42 ", Repeat(u"x", 50)};
    const auto& pieces = asciiOnly ? std::span<const std::u16string>(ascii) : std::span<const std::u16string>(mixed);
    // A text of `n` code units: a random stretch repeated, or equal words, which shift every
    // later wrap point when something before them changes.
    auto anyText = [&](Offset n) {
        std::u16string unit;
        if (rng.below(3) == 0) {
            unit = u"41 ";
        } else {
            const Offset count = 1 + rng.below(rng.below(2) ? 8 : 400);
            for (Offset i = 0; i < count; ++i) unit += pieces[rng.below(std::size(pieces))];
        }
        std::u16string s = Repeat(unit, static_cast<std::size_t>(n) / unit.size() + 1);
        s.resize(static_cast<std::size_t>(n));
        return s;
    };
    std::shared_ptr<const CharWidths> widths;
    if (seed % 2) widths = std::make_shared<CharWidths>(std::make_shared<testing::FixedMeasure>());
    constexpr Offset kMax = 3 << 20;
    EditBoxLines l = ListingBox();
    l.setWidths(widths);
    // A multiple of 3 or not: equal words may fill lines exactly.
    l.setWrapWidth(double(9 + rng.below(3) * 3));
    l.setText(anyText(rng.anySize(1 << 20)));
    if (rng.below(2)) {
        l.lineCount();
    } else {
        l.lineAt(rng.below(l.size() + 1));
    }
    for (int step = 0; step < 40; ++step) {
        const Offset size = l.size();
        const Offset how = rng.below(6);
        std::string what;
        if (how == 0) {
            what = "append";
            l.append(anyText(rng.anySize(kMax / 4)));
        } else if (how == 1 || size == 0) {
            what = "replace all";
            l.replace(0, size, anyText(rng.anySize(size > kMax / 2 ? kMax / 8 : kMax)));
        } else {
            const Offset pos = rng.below(size + 1);
            const Offset length = how == 2 ? 0 : std::min(size - pos, rng.anySize(size + 1));
            const Offset inserted = how == 3 ? 0 : rng.anySize(size > kMax / 2 ? kMax / 8 : kMax / 2);
            what = "replace " + std::to_string(length) + " at " + std::to_string(pos) + " by " + std::to_string(inserted);
            l.replace(pos, length, anyText(inserted));
        }
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" + what + ")";
        if (rng.below(2)) l.settle(rng.below(3000));
        if (asciiOnly) {
            ASSERT_TRUE(l.text().isCompact()) << where;
        }

        EditBoxLines fresh = WideCopy(l);
        fresh.setWidths(widths);
        // Lines that are read before settling is done, as paint, hit-testing and caret
        // movement read them, are exact already.
        for (int probes = 0; probes < 3; ++probes) {
            const Offset pos = rng.below(l.size() + 1);
            const Offset line = l.lineAt(pos);
            ASSERT_EQ(line, fresh.lineAt(pos)) << where;
            for (Offset i = line; i < line + 4 && i < fresh.lineCount(); ++i) {
                ASSERT_TRUE(l.lineStart(i) == fresh.lineStart(i) && l.lineNext(i) == fresh.lineNext(i))
                    << where << ", line " << i;
            }
        }
        // All of them once settled; a copy settles so the edits go on over an unsettled model.
        EditBoxLines settled = l;
        settled.settle(-1);
        ASSERT_TRUE(settled.isSettled()) << where;
        ASSERT_EQ(Starts(settled), Starts(fresh)) << where;
        if (l.size() > kMax) l.replace(0, l.size() - kMax, std::u16string());
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LargeEdits, ::testing::ValuesIn(Seeds("EDIT_BOX_LINES_SEED", {1, 2, 3, 4, 5, 6})));

}  // namespace
}  // namespace marvek

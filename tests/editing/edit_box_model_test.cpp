// The editing model without a toolkit: change records, the edit commands with their undo
// steps and line-break rules, undo and redo of edits of any size, and the lines after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "editing/edit_box_model.h"
#include "tests/editing/edit_test_util.h"
#include "window/listing_wrap.h"

namespace marvek {
namespace {

using testing::Printable;
using testing::Random;
using testing::Seeds;
using testing::Starts;

// The inserted text is read from the model, as the front ends read it.
::testing::AssertionResult Same(const EditBoxModel& m, const EditChange& c, Offset pos, std::u16string_view removed,
                                std::u16string_view inserted) {
    const std::u16string in = c.insertedIn(m.text()).toUnits();
    if (c.pos == pos && c.removed == removed && in == inserted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << c.pos << " \"" << Printable(c.removed.toUnits()) << "\" -> \""
                                         << Printable(in) << "\"";
}

TEST(EditBoxModel, ChangesSayWhatChanged) {
    EditBoxModel m;
    EXPECT_TRUE(Same(m, m.setText(u"one two"), 0, u"", u"one two"));
    EXPECT_FALSE(m.canUndo());
    m.moveCaret(3, false);
    EXPECT_TRUE(Same(m, m.type(u"x"), 3, u"", u"x"));
    EXPECT_TRUE(Same(m, m.type(u"y"), 4, u"", u"y"));  // one typing step
    EXPECT_TRUE(m.select(0, 3));
    EXPECT_TRUE(Same(m, m.deleteSelection(), 0, u"one", u""));
    EXPECT_EQ(m.text(), u"xy two");
    EXPECT_TRUE(m.deleteSelection().isEmpty());  // nothing to delete
    EXPECT_TRUE(Same(m, m.undo(), 0, u"", u"one"));
    EXPECT_EQ(m.selectedText(), u"one");  // the selection comes back with it
    EXPECT_TRUE(Same(m, m.undo(), 3, u"xy", u""));
    EXPECT_EQ(m.caret(), 3);
    EXPECT_TRUE(m.undo().isEmpty());
    EXPECT_TRUE(Same(m, m.redo(), 3, u"", u"xy"));
    EXPECT_TRUE(Same(m, m.append(std::u16string_view(u"!")), 9, u"", u"!"));
    EXPECT_TRUE(!m.canRedo() && !m.canUndo());  // appending forgets the history
    EXPECT_EQ(m.caret(), 10);
}

// Each command on a text with the caret (|) or a selection ([...]) gives a text, and one
// undo gives back the text it started from.
struct CommandCase {
    const char* name;
    std::u16string text;
    Offset anchor, caret;
    std::function<EditChange(EditBoxModel&)> command;
    std::u16string after;
    Offset caretAfter;

    friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

const CommandCase kCommands[] = {
    {"backspace_a_unit", u"ab", 2, 2, [](auto& m) { return m.backspace(); }, u"a", 1},
    {"backspace_a_crlf_whole", u"a\r\nb", 3, 3, [](auto& m) { return m.backspace(); }, u"ab", 1},
    {"backspace_a_surrogate_pair_whole", u"a😀", 3, 3, [](auto& m) { return m.backspace(); }, u"a", 1},
    {"backspace_the_selection", u"abcd", 1, 3, [](auto& m) { return m.backspace(); }, u"ad", 1},
    {"delete_a_unit", u"ab", 0, 0, [](auto& m) { return m.deleteForward(); }, u"b", 0},
    {"delete_a_crlf_whole", u"a\r\nb", 1, 1, [](auto& m) { return m.deleteForward(); }, u"ab", 1},
    {"delete_at_the_end", u"ab", 2, 2, [](auto& m) { return m.deleteForward(); }, u"ab", 2},
    {"delete_word_backward", u"one two", 7, 7, [](auto& m) { return m.deleteWordBackward(); }, u"one ", 4},
    {"delete_word_forward", u"one two", 0, 0, [](auto& m) { return m.deleteWordForward(); }, u"two", 0},
    {"delete_word_forward_stops_at_break", u"ab\r\ncd", 2, 2, [](auto& m) { return m.deleteWordForward(); }, u"abcd", 2},
    {"type_replaces_the_selection", u"abcd", 3, 1, [](auto& m) { return m.type(u"中"); }, u"a中d", 2},
    {"insert_break_is_crlf", u"ab", 1, 1, [](auto& m) { return m.insertBreak(); }, u"a\r\nb", 3},
    {"paste_makes_lone_breaks_crlf", u"ab", 1, 1, [](auto& m) { return m.paste(u"x\ny\rz\r\n"); },
     u"ax\r\ny\r\nz\r\nb", 10},
    {"paste_over_the_selection", u"abcd", 0, 4, [](auto& m) { return m.paste(u"41 42 "); }, u"41 42 ", 6},
    {"paste_over_the_whole_text", u"a中b", 3, 0, [](auto& m) { return m.paste(u"x\ny"); }, u"x\r\ny", 4},
    {"drop_goes_where_it_lands", u"abcd", 0, 1, [](auto& m) { return m.drop(3, false, u"\n"); }, u"abc\r\nd", 5},
    {"composition_replaces_before_the_caret", u"abc", 3, 3,
     [](auto& m) { return m.commitComposition(-2, 2, u"中文"); }, u"a中文", 3},
    {"composition_replaces_the_selection", u"abc", 0, 2,
     [](auto& m) { return m.commitComposition(-2, 2, u"中"); }, u"中c", 1},
};

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, EditsAndUndoes) {
    const CommandCase& c = GetParam();
    EditBoxModel m;
    m.setText(c.text);
    m.select(c.anchor, c.caret);
    const bool changes = c.after != c.text;
    EXPECT_EQ(c.command(m).isEmpty(), !changes);
    EXPECT_EQ(Printable(m.text().toUnits()), Printable(c.after));
    EXPECT_EQ(m.caret(), c.caretAfter);
    EXPECT_FALSE(m.hasSelection());
    EXPECT_EQ(m.canUndo(), changes);
    m.undo();
    EXPECT_EQ(Printable(m.text().toUnits()), Printable(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, Command, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditBoxModel, KeysInARowAreOneStepEach) {
    EditBoxModel m;
    m.setText(u"0123456789");
    m.moveCaret(5, false);
    m.type(u"a");
    m.type(u"b");
    m.backspace();  // another kind: a step of its own
    m.backspace();
    m.backspace();
    EXPECT_EQ(m.text(), u"012356789");
    m.undo();
    EXPECT_EQ(m.text(), u"01234ab56789");
    m.undo();
    EXPECT_EQ(m.text(), u"0123456789");
    m.moveCaret(0, false);
    m.deleteForward();
    m.deleteForward();
    m.moveCaret(3, false);  // moving the caret ends the step
    m.deleteForward();
    m.undo();
    EXPECT_EQ(m.text(), u"23456789");
    m.undo();
    EXPECT_EQ(m.text(), u"0123456789");
}

TEST(EditBoxModel, AnEmptyModelTakesAnAppendedTextOver) {
    EditBoxModel m;
    Text listing("41 42 ");
    const char* buffer = listing.data();
    EXPECT_TRUE(Same(m, m.append(BoxText::FromAscii(std::move(listing))), 0, u"", u"41 42 "));
    EXPECT_EQ(m.text().bytes().data(), buffer);  // the listing's own bytes
    EXPECT_EQ(m.caret(), 6);
    EXPECT_TRUE(Same(m, m.append(std::u16string(u"D6 ")), 6, u"", u"D6 "));
    EXPECT_EQ(m.text(), u"41 42 D6 ");
    EXPECT_TRUE(m.text().isCompact());

    EditBoxModel wide;
    WideText text = u"中文";
    text.reserve(4096);
    const char16_t* units = text.data();
    wide.append(std::move(text));
    EXPECT_EQ(wide.text().units().data(), units);
}

// A character beyond ASCII typed into a compact listing widens it; undo gives back the
// listing as it was, bytes again, and redo the wide text, each with its caret and lines.
TEST(EditBoxModel, EditsAcrossTheCompactBoundary) {
    const std::u16string listing = testing::Repeat(u"41 42 D6 D0 ", 400);
    std::u16string typed = listing;
    typed.insert(600, u"中");
    EditBoxModel m;
    m.lines().setWrapRule(WrapRuleOf(Box::编辑框2));  // as the window's listing's box
    m.lines().setWrapWidth(14);
    m.append(BoxText::FromAscii(Text(std::string(listing.begin(), listing.end()))));
    m.lines().lineCount();
    m.moveCaret(600, false);
    auto expect = [&](const std::u16string& text, bool compact, Offset caret) {
        EXPECT_EQ(m.text(), text);
        EXPECT_EQ(m.text().isCompact(), compact);
        EXPECT_EQ(m.caret(), caret);
        EditBoxLines fresh;
        fresh.setWrapWidth(14);
        fresh.setText(BoxText::Wide(text));
        EXPECT_EQ(Starts(m.lines()), Starts(fresh));
    };
    ASSERT_TRUE(m.text().isCompact());
    EXPECT_TRUE(Same(m, m.type(u"中"), 600, u"", u"中"));
    expect(typed, false, 601);
    EXPECT_TRUE(Same(m, m.undo(), 600, u"中", u""));
    expect(listing, true, 600);
    EXPECT_TRUE(Same(m, m.redo(), 600, u"", u"中"));
    expect(typed, false, 601);
    // Deleting it leaves ASCII, kept wide; undo gives the character back.
    m.backspace();
    expect(listing, false, 600);
    m.undo();
    expect(typed, false, 601);
    // Typing ASCII into a compact text keeps it compact, in one undo step.
    m.setText(listing);
    m.moveCaret(3, false);
    m.type(u"4");
    m.type(u"1 ");
    expect(listing.substr(0, 3) + u"41 " + listing.substr(3), true, 6);
    m.undo();
    expect(listing, true, 3);
}

TEST(EditBoxModel, ClipboardTakesPlainBreaks) {
    EditBoxModel m;
    m.setText(u"a\r\nb\rc");
    m.selectAll();
    EXPECT_EQ(m.copyText(), u"a\nb\rc");
    EXPECT_TRUE(IsTypable(u"中a"));
    EXPECT_FALSE(IsTypable(u"a\t"));
    EXPECT_FALSE(IsTypable(u""));
}

// Movement by words: a word is a run of one class, and the class of a character comes from
// the project's own table, the same on every platform.
struct WordCase {
    const char* name;
    std::u16string text;
    Offset from;
    Offset next, previous;
};

const WordCase kWords[] = {
    {"latin_words", u"one two", 0, 4, 0},
    {"from_inside_a_word", u"one two", 5, 7, 4},
    {"punctuation_is_its_own_class", u"ab,,cd", 0, 2, 0},
    {"ideographs_are_letters", u"中文 abc", 0, 3, 0},
    {"marks_belong_to_the_word", u"e\u0301x y", 0, 4, 0},
    {"underscore_joins", u"a_b c", 5, 5, 4},
    {"full_width_space_is_blank", u"甲\u3000乙", 0, 2, 0},
    {"a_break_is_a_stop", u"ab\r\ncd", 2, 4, 0},
};

class Words : public ::testing::TestWithParam<WordCase> {};

TEST_P(Words, MoveByClass) {
    const WordCase& c = GetParam();
    EditBoxModel m;
    m.setText(c.text);
    EXPECT_EQ(m.nextWord(c.from), c.next);
    EXPECT_EQ(m.previousWord(c.from), c.previous);
}

INSTANTIATE_TEST_SUITE_P(Cases, Words, ::testing::ValuesIn(kWords),
                         [](const auto& info) { return std::string(info.param.name); });

// Seeded random edits from one character to megabytes, undone and redone in random order:
// the text is always the one the history says, and the lines those of a fresh wrap.
// EDIT_BOX_MODEL_SEED=<seed> runs one seed alone.
class UndoRedo : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(UndoRedo, OfAnySizeAgreesWithFreshWrap) {
    const std::uint32_t seed = GetParam();
    Random rng(seed);
    // Seeds divisible by 7 edit in ASCII only: the text stays compact throughout.
    const bool asciiOnly = seed % 7 == 0;
    const std::u16string unit = asciiOnly ? u"Plain ASCII words\r\n41 42 " : u"Mixed 中文 and ASCII words\r\n41 42 ";
    auto anyText = [&](Offset n) {
        std::u16string s = testing::Repeat(std::u16string_view(unit).substr(rng.below(Size(unit))),
                                           static_cast<std::size_t>(n / 8 + 2));
        s.resize(static_cast<std::size_t>(n));
        return s;
    };
    EditBoxModel m;
    m.lines().setWrapRule(WrapRuleOf(Box::编辑框2));  // as the window's listing's box
    m.lines().setWrapWidth(12);
    m.setText(anyText(rng.anySize(1 << 20)));
    std::vector<std::u16string> before, after;  // the texts undo and redo give back
    for (int step = 0; step < 40; ++step) {
        const Offset how = rng.below(4);
        const std::u16string was = m.text().toUnits();
        std::string what;
        if (how == 0 && !before.empty()) {
            what = "undo";
            m.undo();
            ASSERT_TRUE(m.text() == before.back()) << "seed " << seed << " step " << step;
            after.push_back(was);
            before.pop_back();
        } else if (how == 1 && !after.empty()) {
            what = "redo";
            m.redo();
            ASSERT_TRUE(m.text() == after.back()) << "seed " << seed << " step " << step;
            before.push_back(was);
            after.pop_back();
        } else {
            const Offset pos = rng.below(6) == 0 ? 0 : rng.below(m.size() + 1);
            m.select(pos, pos == 0 && rng.below(2) == 0 ? m.size()
                                                        : pos + std::min(m.size() - pos, rng.anySize(m.size() + 1)));
            std::u16string with = rng.below(4) == 0 ? std::u16string() : anyText(rng.anySize(2 << 20));
            // Some as a paste with "\n" breaks, which takes the whole text's place by another way.
            const bool paste = rng.below(3) == 0;
            if (paste) std::replace(with.begin(), with.end(), u'\r', u'\n');
            what = std::string(paste ? "paste " : "replace ") + std::to_string(m.selectionEnd() - pos) + " at " +
                   std::to_string(pos) + " by " + std::to_string(with.size());
            if ((paste ? m.paste(with) : m.replaceSelection(with, EditKind::Other)).isEmpty()) continue;
            before.push_back(was);
            after.clear();
        }
        if (asciiOnly) {
            ASSERT_TRUE(m.text().isCompact());
        }
        EditBoxLines fresh;
        fresh.setWrapWidth(12);
        fresh.setText(BoxText::Wide(m.text().toUnits()));
        const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" + what + ")";
        // The caret's line is exact at once, the rest once settled.
        const Offset line = m.caretLine();
        ASSERT_TRUE(m.lines().lineStart(line) == fresh.lineStart(line) && m.lines().lineNext(line) == fresh.lineNext(line))
            << where;
        ASSERT_EQ(Starts(m.lines()), Starts(fresh)) << where;
        if (m.size() > (4 << 20)) {
            m.setText(BoxText(m.text().substr(0, 1 << 20)));
            before.clear();
            after.clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoRedo, ::testing::ValuesIn(Seeds("EDIT_BOX_MODEL_SEED", {11, 12, 13, 14})));

}  // namespace
}  // namespace marvek

// The edge cases of the three conversions as tables, run on every path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hex_to_text.h"
#include "core/code_paths.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "reference.h"
#include "rule_ops.h"
#include "test_util.h"

namespace marvek {
namespace {

using testing::AvailablePaths;
using testing::HexOf;
using testing::PathName;

using namespace std::string_literals;  // "...\0..."s keeps zero bytes

// Input bytes and the exact bytes the operation must give. Both are std::string so that "..."s
// literals can carry zero bytes.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// Shows the input in hex next to the name in failures, since most inputs hold unprintable bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << HexOf(c.input); }

// Runs op on every path and on the default, and the reference, against the expected bytes.
template <typename OnPath, typename Default, typename Reference>
void CheckCase(const Case& c, OnPath onPath, Default byDefault, Reference reference) {
    const Text input(c.input);
    // Each path from AvailablePaths is checked in code page 936, then the default entry point,
    // then the reference. Comparing as hex makes a difference readable.
    for (Path path : AvailablePaths()) {
        EXPECT_EQ(HexOf(onPath(path, input, CodePageId::k936).view()), HexOf(c.expected)) << "path " << PathName(path);
    }
    EXPECT_EQ(HexOf(byDefault(input).view()), HexOf(c.expected)) << "default path";
    EXPECT_EQ(HexOf(reference(input, CodePageId::k936).view()), HexOf(c.expected)) << "reference";
}

// TextToHex and the small text operations: the cases that catch real faults.
class TextToHexTable : public ::testing::TestWithParam<Case> {};
// TextToHex takes no code page, so these lambdas drop it.
TEST_P(TextToHexTable, GivesTheListing) {
    const Case& c = GetParam();
    CheckCase(c, [](Path p, const Text& t, CodePageId) { return TextToHexOn(p, t); },
              [](const Text& t) { return TextToHex(t); }, [](const Text& t, CodePageId) { return reference::TextToHex(t); });
    // The listing has three bytes per text byte up to the first zero. In the buffer case only 41
    // counts, so the size is 3.
    EXPECT_EQ(TextToHex(Text(c.input)).size(), c.expected.size());
}
// Each byte becomes two uppercase digits and a space, high bytes included. For D6, the code is
// -42, HexDigits gives FFFFFFD6, and RightBytes keeps D6.
INSTANTIATE_TEST_SUITE_P(EdgeCases, TextToHexTable, ::testing::Values(
    Case{"empty", "", ""},
    Case{"letter A", "\x41", "41 "},
    Case{"AB", "\x41\x42", "41 42 "},
    Case{"tab", "\x09", "09 "},
    Case{"CR LF", "\x0D\x0A", "0D 0A "},
    Case{"zhong", "\xD6\xD0", "D6 D0 "},
    Case{"a zhong b", "\x61\xD6\xD0\x62", "61 D6 D0 62 "},
    Case{"80", "\x80", "80 "},
    Case{"FF", "\xFF", "FF "},
    Case{"buffer 41 00 42 ends at the zero", "\x41\0\x42"s, "41 "},
    Case{"leading zero digits", "\x01\x0F\x10", "01 0F 10 "},
    Case{"every digit", "\x01\x23\x45\x67\x89\xAB\xCD\xEF", "01 23 45 67 89 AB CD EF "}));

TEST(ByteCodeAt, ReadsSignedBytesByPosition) {
    const Text t("\x61\xD6\xD0\x62");  // a中b in code page 936
    EXPECT_EQ(ByteCodeAt(t, 1), 97);
    // 0xD6 is 214 as unsigned, read as 214 - 256 = -42.
    EXPECT_EQ(ByteCodeAt(t, 2), -42);
    EXPECT_EQ(ByteCodeAt(t, 3), -48);
    EXPECT_EQ(ByteCodeAt(t, 4), 98);
    // Position 0, negative positions and positions past the end all read as 0.
    EXPECT_EQ(ByteCodeAt(t, 0), 0);
    EXPECT_EQ(ByteCodeAt(t, -1), 0);
    EXPECT_EQ(ByteCodeAt(t, 5), 0);
    EXPECT_EQ(ByteCodeAt(t, 1000), 0);
    EXPECT_EQ(ByteCodeAt(t), 97);
    EXPECT_EQ(ByteCodeAt(Text()), 0);
    EXPECT_EQ(ByteCodeAt(Text(), 1), 0);
    EXPECT_EQ(ByteCodeAt(Text("\x80\xFF\x7F")), -128);
    EXPECT_EQ(ByteCodeAt(Text("\x80\xFF\x7F"), 2), -1);
    EXPECT_EQ(ByteCodeAt(Text("\x80\xFF\x7F"), 3), 127);
}

TEST(HexDigits, WritesThe32BitsUnsigned) {
    // Negative values print all 32 bits in two's complement, so TextToHex must keep only the last
    // two digits.
    const std::vector<std::pair<std::int32_t, const char*>> cases = {
        {65, "41"}, {10, "A"}, {0, "0"}, {-42, "FFFFFFD6"}, {-1, "FFFFFFFF"}, {-128, "FFFFFF80"},
        {127, "7F"}, {16, "10"}, {0x7FFFFFFF, "7FFFFFFF"}, {INT32_MIN, "80000000"}};
    for (const auto& [value, digits] : cases) EXPECT_EQ(HexDigits(value).view(), digits) << value;
}

// A count past the length gives the whole text, never padding.
TEST(RightBytes, GivesTheLastCountBytes) {
    EXPECT_EQ(RightBytes(Text("A"), 2).view(), "A");
    EXPECT_TRUE(RightBytes(Text("A"), 0).empty());
    EXPECT_TRUE(RightBytes(Text("A"), -1).empty());
    EXPECT_EQ(RightBytes(Text("00FFFFFFD6"), 2).view(), "D6");
    EXPECT_EQ(RightBytes(Text("\x61\xD6\xD0"), 1).view(), "\xD0");  // cuts a character in two
    EXPECT_TRUE(RightBytes(Text(), 3).empty());
}

TEST(JoinTexts, JoinsInOrder) {
    EXPECT_TRUE(JoinTexts({Text(), Text()}).empty());
    EXPECT_EQ(JoinTexts({Text("00"), Text("A")}).view(), "00A");
    EXPECT_EQ(JoinTexts({Text("x")}).view(), "x");
    EXPECT_EQ(JoinTexts({Text(), Text("a"), Text(), Text("\xD6\xD0")}).view(), "a\xD6\xD0");
}

// Text stops at the first zero byte, so "\0A" is empty. A default Text still gives an empty C
// string from data().
TEST(TextType, EndsAtTheFirstZeroByte) {
    EXPECT_EQ(Text("\x41\0\x42"s).view(), "A");
    EXPECT_TRUE(Text("\0\x41"s).empty());
    EXPECT_TRUE(Text(std::string_view()).empty());
    EXPECT_EQ(Text(), Text(""));
    const Text a("abc");
    Text b = a;
    EXPECT_EQ(a, b);
    Text c = std::move(b);
    EXPECT_EQ(c.view(), "abc");
    EXPECT_STREQ(Text().data(), "");
}

// HexToText: the lenient rules, case by case.
class HexToTextTable : public ::testing::TestWithParam<Case> {};
TEST_P(HexToTextTable, DecodesLeniently) {
    CheckCase(GetParam(), HexToTextOn, [](const Text& t) { return HexToText(t, CodePageId::k936); }, reference::HexToText);
}
// Pieces are cut at spaces. Each piece becomes 16*DigitValue(first) + DigitValue(second), low byte
// kept, with missing bytes reading as 0, and the result ends at the first zero byte. For G0: 16*23
// + 0 = 368 = 0x170, so the byte is 0x70. An empty piece gives 0xD0. In "\xB0 41" the space is the
// second byte of B0, so the one piece gives 16*(-128) - 16 = -2064, whose low byte is 0xF0.
INSTANTIATE_TEST_SUITE_P(EdgeCases, HexToTextTable, ::testing::Values(
    Case{"listing of ABC", "41 42 43 ", "ABC"},
    Case{"no final space", "41 42 43", "ABC"},
    Case{"spaces removed", "414243", "A"},
    Case{"empty", "", ""},
    Case{"two spaces", "  ", "\xD0\xD0"},
    Case{"one space", " ", "\xD0"},
    Case{"one digit", "4", "\x10"},
    Case{"lower case", "7a", "\x7A"},
    Case{"zero first", "00 41", ""},
    Case{"zhong", "D6 D0 ", "\xD6\xD0"},
    Case{"doubled space", "41  42", "\x41\xD0\x42"},
    Case{"leading space", " 41", "\xD0\x41"},
    Case{"CR LF in a piece", "41 \r\n42 ", "\x41\xAA"},
    Case{"CR LF, no space", "41\r\n42", "\x41"},
    Case{"G0", "G0", "\x70"},
    Case{"zz", "zz", "\xCA"},
    Case{"minus", "-1", "\xD1"},
    Case{"zhong piece gives zero", "41 \xD6\xD0 42", "\x41"},
    Case{"space after high byte", "\xB0 41", "\xF0"},
    Case{"letter after high byte", "\xB0" "a", "\x31"},
    // Further cases of the same rules.
    Case{"lone high byte at the end", "41 \xB0", "\x41\xD0"},
    Case{"high byte second, last", "4\xB0", "\xC0"},
    Case{"high byte second takes the space along", "4\xB0 41", "\xC0"},
    Case{"long piece", "41FFFF 42", "\x41\x42"},
    Case{"lower case hex", "ab cd ef", "\xAB\xCD\xEF"},
    Case{"high pair takes a space, then a separator", "\xB0  41", "\xF0\x41"},
    Case{"a, then a high byte with a space", "a\xB0 41", "\x20"},
    Case{"zero in the middle", "41 00 42 ", "A"},
    Case{"A1 A1 is no separator", "41\xA1\xA1" "42", "A"}));

TEST(SplitAtSpaces, CutsAtSpacesOnly) {
    const auto views = [](const std::vector<Text>& pieces) {
        std::vector<std::string> v;
        for (const Text& p : pieces) v.emplace_back(p.view());
        return v;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(views(SplitAtSpaces(Text(""))), V{});
    // A lone space closes one empty piece and two spaces close two, while a trailing space after a
    // piece adds none.
    EXPECT_EQ(views(SplitAtSpaces(Text(" "))), V{""});
    EXPECT_EQ(views(SplitAtSpaces(Text("  "))), (V{"", ""}));
    EXPECT_EQ(views(SplitAtSpaces(Text("41 42 "))), (V{"41", "42"}));
    EXPECT_EQ(views(SplitAtSpaces(Text(" 41"))), (V{"", "41"}));
    // Tabs and line breaks are not separators.
    EXPECT_EQ(views(SplitAtSpaces(Text("41\t42\r\n43"))), V{"41\t42\r\n43"});
    // B0 and the space form one two-byte unit, so the space cuts nothing.
    EXPECT_EQ(views(SplitAtSpaces(Text("\xB0 41"))), V{"\xB0 41"});
    EXPECT_EQ(views(SplitAtSpaces(Text("41 \xB0"))), (V{"41", "\xB0"}));
    // Each A1 A1 is a whole unit, so the space between the pairs stands alone as a separator.
    EXPECT_EQ(views(SplitAtSpaces(Text("\xA1\xA1 \xA1\xA1"))), (V{"\xA1\xA1", "\xA1\xA1"}));
}

TEST(UpperCaseAscii, UpperCasesAsciiLettersOnly) {
    EXPECT_EQ(UpperCaseAscii(Text("abz AZ 09 `{")).view(), "ABZ AZ 09 `{");
    // B0 takes the a along as its second byte, so only the b is upper-cased.
    EXPECT_EQ(UpperCaseAscii(Text("\xB0" "ab")).view(), "\xB0" "aB");
    EXPECT_EQ(UpperCaseAscii(Text("a\xB0")).view(), "A\xB0");
    // B0 B0 forms one unit, leaving the a after it as a unit of its own.
    EXPECT_EQ(UpperCaseAscii(Text("\xB0\xB0" "a")).view(), "\xB0\xB0" "A");
    EXPECT_TRUE(UpperCaseAscii(Text()).empty());
}

// A to F map to 10 to 15; each other code checked below follows c - 48: G is 23, - is -3, a is 49,
// and a zero byte is -48.
TEST(DigitValue, FollowsTheTable) {
    for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(DigitValue(c), c - '0');
    for (int c = 'A'; c <= 'F'; ++c) EXPECT_EQ(DigitValue(c), c - 'A' + 10);
    EXPECT_EQ(DigitValue(0), -48);
    EXPECT_EQ(DigitValue('G'), 23);
    EXPECT_EQ(DigitValue('-'), -3);
    EXPECT_EQ(DigitValue(-42), -90);
    EXPECT_EQ(DigitValue('a'), 49);  // no upper-casing here
    EXPECT_EQ(DigitValue(-128), -176);
}

TEST(PieceToByte, UsesTheFirstTwoBytes) {
    // An empty piece gives 16*(-48) - 48 = -816, low byte 0xD0. "4" gives 64 - 48 = 0x10.
    EXPECT_EQ(PieceToByte(Text()), 0xD0);
    EXPECT_EQ(PieceToByte(Text("4")), 0x10);
    EXPECT_EQ(PieceToByte(Text("41")), 0x41);
    EXPECT_EQ(PieceToByte(Text("41FF")), 0x41);
    EXPECT_EQ(PieceToByte(Text("7a")), 0x7A);
    // D6 D0 gives 16*(-90) - 96 = -1536, a multiple of 256, so byte 0, which ends a HexToText
    // result.
    EXPECT_EQ(PieceToByte(Text("\xD6\xD0")), 0x00);
    // CR and LF give -35 and -38. Then 16*(-35) - 38 = -598, whose low byte is 0xAA.
    EXPECT_EQ(PieceToByte(Text("\r\n42")), 0xAA);
    EXPECT_EQ(PieceToByte(Text("\xB0" "a")), 0x31);
}

TEST(Bytes, JoinAndReadAsText) {
    const Bytes none;
    EXPECT_TRUE(JoinBytes({none, none}).empty());
    const Bytes joined = JoinBytes({Bytes::OfByte(0x41), none, Bytes::OfByte(0), Bytes::OfByte(0x42)});
    // Bytes keeps the zero between 41 and 42, and BytesToText cuts at it.
    EXPECT_EQ(joined.view(), "\x41\0\x42"s);
    EXPECT_EQ(BytesToText(joined).view(), "A");
    EXPECT_TRUE(BytesToText(Bytes::OfByte(0)).empty());
    EXPECT_TRUE(BytesToText(none).empty());
    EXPECT_EQ(BytesToText(JoinBytes({Bytes::OfByte(0xD6), Bytes::OfByte(0xD0)})).view(), "\xD6\xD0");
}

// RemoveSpaces: both kinds of space, and the two-byte units.
class RemoveSpacesTable : public ::testing::TestWithParam<Case> {};
TEST_P(RemoveSpacesTable, DropsSpaces) {
    CheckCase(GetParam(), [](Path p, const Text& t, CodePageId cp) { return RemoveSpacesOn(p, t, cp); },
              [](const Text& t) { return RemoveSpaces(t, CodePageId::k936); }, reference::RemoveSpaces);
}
// In code page 936 a high byte takes the next byte along. So only a lone 20 or a whole A1 A1 unit
// is dropped, and a unit cut off at the end is dropped too. In A1 A1 A1 the pair goes and the last
// A1 is unfinished. In B0 A1 A1 B0 the units are B0 A1 and A1 B0, and neither is a space.
INSTANTIATE_TEST_SUITE_P(EdgeCases, RemoveSpacesTable, ::testing::Values(
    Case{"empty", "", ""},
    Case{"listing of two bytes", "\x34\x31\x20\x34\x32\x20", "\x34\x31\x34\x32"},
    Case{"three spaces", "   ", ""},
    Case{"space A space", " A ", "A"},
    Case{"tab CR LF stay", "\x41\x09\x42\x0D\x0A\x43", "\x41\x09\x42\x0D\x0A\x43"},
    Case{"full-width space", "\xA1\xA1", ""},
    Case{"full-width space and a lone A1", "\xA1\xA1\xA1", ""},
    Case{"zhong, spaces, wen", "\xD6\xD0\x20\xA1\xA1\xCE\xC4", "\xD6\xD0\xCE\xC4"},
    Case{"A1 A1 across two characters", "\xB0\xA1\xA1\xB0", "\xB0\xA1\xA1\xB0"},
    Case{"space after a high byte", "\x80\x20", "\x80\x20"},
    Case{"lone high byte at the end", "\x41\xD6", "\x41"},
    // Further cases of the same rules.
    Case{"no spaces", "ABC\xD6\xD0", "ABC\xD6\xD0"},
    Case{"A1 then A1 A1", "\xA1\x41\xA1\xA1", "\xA1\x41"},
    Case{"A1 A1 after a one-byte unit", "A\xA1\xA1" "B", "AB"}));

// What differs between the code pages: their ideographic space; in Shift-JIS the one-byte
// katakana A1-DF, which neither take the next byte along nor keep it from being upper-cased or
// cut at; in GB18030 and UTF-8 the units that are whole sequences.
struct CodePageCase {
    const char* name;
    CodePageId codePage;
    // A string_view of a literal; none of the inputs below holds a zero byte.
    std::string_view input;
    // What RemoveSpaces and HexToText must give on the same input in this code page.
    std::string_view removeSpaces, hexToText;
};
class CodePageCases : public ::testing::TestWithParam<CodePageCase> {};
TEST_P(CodePageCases, StepsByTheCodePagesUnits) {
    const CodePageCase& c = GetParam();
    const Text input{c.input};
    // Both operations run on each path, and then in the reference, with the case's own code page.
    for (Path path : testing::AvailablePaths()) {
        EXPECT_EQ(RemoveSpacesOn(path, input, c.codePage).view(), c.removeSpaces) << testing::PathName(path);
        EXPECT_EQ(HexToTextOn(path, input, c.codePage).view(), c.hexToText) << testing::PathName(path);
    }
    EXPECT_EQ(reference::RemoveSpaces(input, c.codePage).view(), c.removeSpaces);
    EXPECT_EQ(reference::HexToText(input, c.codePage).view(), c.hexToText);
}
// In 936 the piece A1 A1 A1 40 gives 16*(-143) - 143 = -2431, whose low byte is 0x81. In 932 the
// katakana B1 and B2 stand alone, so they are two pieces giving 16*(-127) - 48 = -2080, byte 0xE0,
// and then 0xF0. In 936, B1 takes the space along, so the single piece gives 16*(-127) - 16 =
// -2048, byte 0, and an empty result. RemoveSpaces then drops the unfinished B2 at the end.
INSTANTIATE_TEST_SUITE_P(CodePages, CodePageCases, ::testing::Values(
    CodePageCase{"ideographic space 936", CodePageId::k936, "\xA1\xA1\xA1\x40 ", "\xA1\x40", "\x81"},
    CodePageCase{"ideographic space 949", CodePageId::k949, "\xA1\xA1\xA1\x40 ", "\xA1\x40", "\x81"},
    CodePageCase{"ideographic space 950", CodePageId::k950, "\xA1\xA1\xA1\x40 ", "\xA1\xA1", "\x81"},
    CodePageCase{"ideographic space 932", CodePageId::k932, "\x81\x40\xA1\xA1 ", "\xA1\xA1", "\x20"},
    // ｱ ｲ: in 932 the space between two katakana is a space; by the high bit it would be the
    // second byte of ｱ.
    CodePageCase{"katakana and a space 932", CodePageId::k932, "\xB1 \xB2", "\xB1\xB2", "\xE0\xF0"},
    CodePageCase{"katakana and a space 936", CodePageId::k936, "\xB1 \xB2", "\xB1 ", ""},
    // After a katakana a letter is upper-cased, and "ｱa" is a piece of its own.
    CodePageCase{"katakana then a letter 932", CodePageId::k932, "\xB1" "a 41", "\xB1" "a41", "\x1A\x41"},
    CodePageCase{"lead byte keeps its second 932", CodePageId::k932, "\x81 \x41", "\x81 \x41", ""},
    CodePageCase{"A0 and FD are one byte 932", CodePageId::k932, "\xA0 \xFD ", "\xA0\xFD", "\xD0\xA0"},
    // GB18030: units of two and four bytes only where they are whole; any other byte stands by
    // itself, so the space or letter after it is neither taken along nor kept from upper-casing.
    CodePageCase{"ideographic space GB18030", CodePageId::k54936, "\xA1\xA1\xA1\x40 ", "\xA1\x40", "\x81"},
    CodePageCase{"four bytes are one unit GB18030", CodePageId::k54936, "\x94\x39\xFC\x36 41", "\x94\x39\xFC\x36" "41", "\x49\x41"},
    CodePageCase{"a lead before a space GB18030", CodePageId::k54936, "\x81 41", "\x81" "41", "\xE0\x41"},
    CodePageCase{"a lead and a digit only GB18030", CodePageId::k54936, "\x81\x30 41", "\x81\x30" "41", "\x10\x41"},
    CodePageCase{"three of four GB18030", CodePageId::k54936, "\x81\x30\x81 41", "\x81\x30\x81" "41", "\x10\x41"},
    CodePageCase{"a space as the fourth GB18030", CodePageId::k54936, "\x81\x30\x81\x20" "41", "\x81\x30\x81" "41", "\x10\x41"},
    CodePageCase{"the same by the high bit 936", CodePageId::k936, "\x81\x30\x81\x20" "41", "\x81\x30\x81\x20" "41", "\x10"},
    CodePageCase{"80 and FF stand alone GB18030", CodePageId::k54936, "\x80 \xFF a", "\x80\xFF" "a", "\xD0\xC0\x70"},
    CodePageCase{"a letter as a second byte GB18030", CodePageId::k54936, "\x81" "a 41", "\x81" "a41", "\x41\x41"},
    // UTF-8: the well-formed sequences of two to four bytes are units; the bytes of a cut or
    // ill-formed one stand by themselves.
    CodePageCase{"ideographic space UTF-8", CodePageId::k65001, "41\xE3\x80\x80" "42 ", "4142", "\x41"},
    CodePageCase{"a cut ideographic space stays UTF-8", CodePageId::k65001, "41 \xE3\x80", "41\xE3\x80", "\x41\x80"},
    CodePageCase{"a cut sequence before a space UTF-8", CodePageId::k65001, "\xE3\x80 41", "\xE3\x80" "41", "\x80\x41"},
    CodePageCase{"four bytes are one unit UTF-8", CodePageId::k65001, "\xF0\x9F\x98\x80 41", "\xF0\x9F\x98\x80" "41", "\x6F\x41"},
    CodePageCase{"three of four UTF-8", CodePageId::k65001, "\xF0\x9F\x98 41", "\xF0\x9F\x98" "41", "\x6F\x41"},
    CodePageCase{"two bytes UTF-8", CodePageId::k65001, "\xC3\xA9 41", "\xC3\xA9" "41", "\xA9\x41"},
    CodePageCase{"a letter after a lone second byte UTF-8", CodePageId::k65001, "\x80" "a 41", "\x80" "a41", "\x0A\x41"},
    CodePageCase{"overlong form UTF-8", CodePageId::k65001, "\xC0\xAF" "a 41", "\xC0\xAF" "a41", "\x7F\x41"},
    CodePageCase{"surrogate UTF-8", CodePageId::k65001, "\xED\xA0\x80 ", "\xED\xA0\x80", "\x40"},
    CodePageCase{"beyond U+10FFFF UTF-8", CodePageId::k65001, "\xF4\x90\x80\x80 41", "\xF4\x90\x80\x80" "41", "\xA0\x41"}));

}  // namespace
}  // namespace marvek

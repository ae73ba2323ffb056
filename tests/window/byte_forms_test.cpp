// The four forms written from bytes, the pieces of a listing they are written from, and the
// reader that takes any of them back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/hex_to_text.h"
#include "window/byte_forms.h"

namespace marvek {
namespace {

using namespace std::string_literals;

// "D6 D0 41" to its bytes.
std::string Bytes(std::string_view listing) {
    std::string out;
    for (std::size_t i = 0; i + 1 < listing.size(); i += 3)
        out += static_cast<char>(std::stoi(std::string(listing.substr(i, 2)), nullptr, 16));
    return out;
}

std::u16string Units(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// 欢迎光临A in 936.
const std::string kWelcome = Bytes("BB B6 D3 AD B9 E2 C1 D9 41");

struct WriteCase {
    ByteForm form;
    std::string bytes;
    std::string want;
};

class WriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTest, WritesTheForm) {
    EXPECT_EQ(WriteByteForm(GetParam().form, GetParam().bytes), GetParam().want);
}

const std::string kSeventeen = Bytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");

INSTANTIATE_TEST_SUITE_P(
    Forms, WriteTest,
    ::testing::Values(
        WriteCase{ByteForm::kCArray, kWelcome, "{ 0xBB, 0xB6, 0xD3, 0xAD, 0xB9, 0xE2, 0xC1, 0xD9, 0x41 }"},
        WriteCase{ByteForm::kCArray, "", "{ }"},
        WriteCase{ByteForm::kCArray, "\0"s, "{ 0x00 }"},
        WriteCase{ByteForm::kCArray, kSeventeen,
                  "{\n    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, "
                  "0x0F,\n    0x10\n}"},
        WriteCase{ByteForm::kCString, Bytes("D6 D0 41"), R"("\xD6\xD0" "A")"},
        WriteCase{ByteForm::kCString, Bytes("D6 41"), R"("\xD6" "A")"},
        WriteCase{ByteForm::kCString, Bytes("D6 47 66"), R"("\xD6Gf")"},
        WriteCase{ByteForm::kCString, Bytes("D6 30"), R"("\xD6" "0")"},
        WriteCase{ByteForm::kCString, "?\?=", R"("?\?=")"},
        WriteCase{ByteForm::kCString, "???", R"("?\?\?")"},
        WriteCase{ByteForm::kCString, "\"\\", R"("\"\\")"},
        WriteCase{ByteForm::kCString, "\t\r\x7F", R"("\t\r\x7F")"},
        WriteCase{ByteForm::kCString, "", R"("")"},
        WriteCase{ByteForm::kCString, "a\nb", "\"a\\n\"\n\"b\""},
        WriteCase{ByteForm::kCString, "a\n", R"("a\n")"},
        WriteCase{ByteForm::kCString, "\0"s + "1", R"("\x00" "1")"},
        WriteCase{ByteForm::kCString, std::string(17, 'A'), "\"AAAAAAAAAAAAAAAA\"\n\"A\""},
        WriteCase{ByteForm::kCString, std::string(16, 'A'), "\"AAAAAAAAAAAAAAAA\""},
        WriteCase{ByteForm::kUrl, kWelcome, "%BB%B6%D3%AD%B9%E2%C1%D9A"},
        WriteCase{ByteForm::kUrl, "a b+~-._/%", "a%20b%2B~-._%2F%25"},
        WriteCase{ByteForm::kUrl, "", ""},
        WriteCase{ByteForm::kHex, kWelcome, "BBB6D3ADB9E2C1D941"},
        WriteCase{ByteForm::kHex, "\0\xff"s, "00FF"}));

// ---- the pieces a listing gives ----

struct PieceCase {
    std::string listing;
    std::size_t from, to;
    std::string want;  // as a listing
};

class PieceTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceTest, TakesThePiecesTheSelectionTouches) {
    const PieceCase& c = GetParam();
    EXPECT_EQ(ListingOf(PieceBytes(c.listing, c.from, c.to, Stepping::kHighBit)), c.want)
        << c.listing << " [" << c.from << ", " << c.to << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Selections, PieceTest,
    ::testing::Values(PieceCase{"D6 D0 41 ", 0, 0, "D6 D0 41 "},       // nothing selected: every piece
                      PieceCase{"D6 D0 41 ", 5, 5, "D6 D0 41 "},       // a bare caret too
                      PieceCase{"D6 D0 41 ", 1, 4, "D6 D0 "},          // cut pieces are taken whole
                      PieceCase{"D6 D0 41 ", 3, 5, "D0 "},             // exactly one
                      PieceCase{"D6 D0 41 ", 2, 3, ""},                // only a separator
                      PieceCase{"D6 D0 41 ", 8, 9, ""},                // only the last space
                      PieceCase{"D6 D0 41", 7, 8, "41 "},              // the last piece, no space after it
                      PieceCase{"41 00 42 ", 0, 0, "41 00 42 "},       // a zero byte is kept
                      PieceCase{"G7 1 ABC ", 0, 4, "77 E0 "},          // odd pieces as 按钮2 reads them
                      PieceCase{"G7 1 ABC ", 4, 6, "AB "},
                      PieceCase{"41  42 ", 3, 4, "D0 "},               // the empty piece is its space
                      PieceCase{"", 0, 0, ""}));

// Without a piece that gives zero, the pieces are the bytes 按钮2 decodes, in every code page.
TEST(PieceBytes, AreWhatTheDecoderGives) {
    const std::string listings[] = {
        "D6 D0 41 ", "G7 1 ABC ", "d6 d0 zz", "41\r\n42 ", "\xB0 41 42 ", "\xD6\xD0 41 \xB0", "   41", "4",
        "\x81\x30\x81\x30 41", "\xE4\xB8 41 \xE4\xB8\xAD 42", "\xB1 \xB2 ", "\xFF",
    };
    const CodePageId pages[] = {CodePageId::k936, CodePageId::k932, CodePageId::k54936, CodePageId::k65001};
    for (const std::string& listing : listings) {
        for (const CodePageId page : pages) {
            const std::string decoded(HexToText(Text(listing), page).view());
            const std::string pieces = PieceBytes(listing, 0, 0, SteppingOf(page));
            if (pieces.find('\0') != std::string::npos) continue;
            EXPECT_EQ(ListingOf(pieces), ListingOf(decoded)) << listing << " in " << static_cast<int>(page);
        }
    }
}

// ---- reading ----

struct ReadCase {
    std::string text;
    std::string want;  // a listing, or empty where a problem is expected
    ReadForm form;
    ReadProblem problem = ReadProblem::kNone;
    std::size_t line = 0, column = 0;
};

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

// The same reading from the text's UTF-8 as from its UTF-16, places included.
void ExpectSameReading(const ByteReading& r, std::string_view utf8) {
    const ByteReading fromBytes = ReadBytes(utf8);
    EXPECT_EQ(fromBytes.problem, r.problem) << utf8;
    EXPECT_EQ(fromBytes.form, r.form) << utf8;
    EXPECT_EQ(fromBytes.bytes, r.bytes) << utf8;
    EXPECT_EQ(fromBytes.line, r.line) << utf8;
    EXPECT_EQ(fromBytes.column, r.column) << utf8;
}

TEST_P(ReadTest, ReadsTheFormOrSaysWhy) {
    const ReadCase& c = GetParam();
    const ByteReading r = ReadBytes(Units(c.text));
    ExpectSameReading(r, c.text);
    EXPECT_EQ(r.problem, c.problem) << c.text;
    if (c.problem == ReadProblem::kNone) {
        EXPECT_EQ(ListingOf(r.bytes), c.want) << c.text;
        EXPECT_EQ(r.form, c.form) << c.text;
    } else {
        EXPECT_EQ(r.bytes, "") << c.text;
        if (c.line != 0) {
            EXPECT_EQ(r.form, c.form) << c.text;
            EXPECT_EQ(r.line, c.line) << c.text;
            EXPECT_EQ(r.column, c.column) << c.text;
        }
    }
}

using enum ReadForm;
using enum ReadProblem;

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadTest,
    ::testing::Values(
        // The four forms of the bar, and the listing itself.
        ReadCase{"{0xd6, 0xd0, 0x41}", "D6 D0 41 ", kArray}, ReadCase{R"("\xD6\xD0" "A")", "D6 D0 41 ", kString},
        ReadCase{"%D6%D0A", "D6 D0 41 ", kPercent}, ReadCase{"D6D041", "D6 D0 41 ", kHex},
        ReadCase{"D6 D0 41 ", "D6 D0 41 ", kListing}, ReadCase{" d6\td0\r\n41\n", "D6 D0 41 ", kListing},
        // Arrays as languages write them.
        ReadCase{"new byte[] { (byte)0xD6, (byte)0xD0, 0x41 };", "D6 D0 41 ", kArray},
        ReadCase{"static const unsigned char s[3] = {\n    0xD6, 0xD0, // zhong\n    /* A */ 0X41u\n};",
                 "D6 D0 41 ", kArray},
        ReadCase{"bytes([0xd6, 0xd0, 0x41])", "D6 D0 41 ", kArray},
        ReadCase{"uint8_t a[ 2 ] = { 0x0, 0x00FF };", "00 FF ", kArray},
        ReadCase{"{ 0xD6, 65 }", "", kArray, kBadArray, 1, 9},
        ReadCase{"{ 0xD6, D0 }", "", kArray, kBadArray, 1, 9}, ReadCase{"{ D6, 0xD0 }", "", kArray, kBadArray, 1, 3},
        ReadCase{"{ 0xD6,\n  0x100 }", "", kArray, kNotAByte, 2, 3},
        ReadCase{"{ 0xD6, -0x41 }", "", kArray, kBadArray, 1, 9},
        ReadCase{"{ 0xD6 /* open", "", kArray, kBadArray, 1, 8},
        ReadCase{"{ 0x }", "", kArray, kBadArray, 1, 3},
        // Literals: C and Python, adjacent, escapes, prefixes, none.
        ReadCase{"b'\\xd6\\xd0' b\"A\"", "D6 D0 41 ", kString},
        ReadCase{"\"\\xD6\"\n\"\\xD0\" \"A\";", "D6 D0 41 ", kString},
        ReadCase{R"("A\"B\\\n\t\r\?\0\101\377")", "41 22 42 5C 0A 09 0D 3F 00 41 FF ", kString},
        ReadCase{R"("?\?=")", "3F 3F 3D ", kString},
        ReadCase{R"(\xD6\xD0G)", "D6 D0 47 ", kString},
        ReadCase{R"("\xD6A")", "", kString, kThirdHexDigit, 1, 6},
        ReadCase{R"(\xd6\xd0\x41b)", "", kString, kThirdHexDigit, 1, 13},
        ReadCase{R"("\xD")", "", kString, kBadString, 1, 2},
        ReadCase{R"("\400")", "", kString, kBadString, 1, 2},
        ReadCase{R"("\q")", "", kString, kBadString, 1, 2},
        ReadCase{"\"abc", "", kString, kBadString, 1, 5},
        ReadCase{"\"ab\nc\"", "", kString, kBadString, 1, 4},
        ReadCase{"\"ab\" x", "", kString, kBadString, 1, 6},
        // Percent-encoding: + is a space where no space is.
        ReadCase{"%D6%D0A+B", "D6 D0 41 20 42 ", kPercent}, ReadCase{"%41 +", "41 20 2B ", kPercent},
        ReadCase{"q=%d6%D0&x=~", "71 3D D6 D0 26 78 3D 7E ", kPercent},
        ReadCase{"%41%4", "", kPercent, kBadPercent, 1, 4},
        ReadCase{"%41\n%42", "", kPercent, kBadPercent, 1, 4},
        // Hex: even length over lines; pairs when spaced.
        ReadCase{"D6D0\n41", "D6 D0 41 ", kHex}, ReadCase{"d6d\r\n041", "D6 D0 41 ", kHex},
        ReadCase{"ABC", "", kHex, kBadHex, 1, 3}, ReadCase{"D6 D0 4", "", kListing, kBadHex, 1, 7},
        ReadCase{"D6 D0A 41", "", kListing, kBadHex, 1, 6},
        // Nothing to read, or nothing that is a form, or two forms that disagree.
        ReadCase{"hello world", "", kString, kNoForm}, ReadCase{"", "", kString, kEmpty},
        ReadCase{" \r\n\t", "", kString, kEmpty}, ReadCase{"G7", "", kString, kNoForm},
        ReadCase{"'%41'", "", kString, kAmbiguous}));

TEST(ReadBytes, CountsColumnsInCharactersAndRefusesWhatIsTooLong) {
    // A character beyond the basic plane is one column, from UTF-16 and from UTF-8.
    ByteReading r = ReadBytes(u"\"\U00020087\\xD6\"");
    EXPECT_EQ(r.problem, ReadProblem::kBadString);
    EXPECT_EQ(r.column, 2u);
    ExpectSameReading(r, "\"\U00020087\\xD6\"");
    r = ReadBytes(u"{ 0xD6, /* \U00020087 \u4E2D */ 0x100 }\n\u4E2D");
    EXPECT_EQ(r.problem, ReadProblem::kNotAByte);
    EXPECT_EQ(r.column, 19u);
    ExpectSameReading(r, "{ 0xD6, /* \U00020087 \u4E2D */ 0x100 }\n\u4E2D");
    // Characters beyond ASCII in a comment are skipped alike.
    r = ReadBytes(u"{ 0xD6, // \u4E2D\n 0xD0 }");
    EXPECT_EQ(ListingOf(r.bytes), "D6 D0 ");
    ExpectSameReading(r, "{ 0xD6, // \u4E2D\n 0xD0 }");
    EXPECT_EQ(ReadBytes(u"D6D041", 5).problem, ReadProblem::kTooLong);
    EXPECT_EQ(ReadBytes(u"D6D041", 6).problem, ReadProblem::kNone);
    // From UTF-8 the bound counts UTF-16 units too: 中 is three bytes and one unit.
    EXPECT_EQ(ReadBytes("D6D041", 5).problem, ReadProblem::kTooLong);
    EXPECT_EQ(ReadBytes("{ 0xD6 } // \u4E2D", 13).problem, ReadProblem::kNone);
    EXPECT_EQ(ReadBytes("{ 0xD6 } // \u4E2D", 12).problem, ReadProblem::kTooLong);
    EXPECT_EQ(Utf16Length("A\u00E9\u4E2D\U00020087"), 5u);
}

TEST(Utf16Length, CountsWhatADecoderGivesForAnyBytes) {
    // Byte by byte: a unit for each byte that is not 10xxxxxx, one more for 1111xxxx.
    const auto plain = [](std::string_view s) {
        std::size_t n = 0;
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            n += ((c & 0xC0) != 0x80) + (c >= 0xF0);
        }
        return n;
    };
    std::mt19937 random(7);
    for (int run = 0; run < 500; ++run) {
        std::string s(random() % 40, '\0');
        for (char& c : s) c = static_cast<char>("\x41\x80\xBF\xC3\xE4\xF0\xF4\xFF"[random() % 8]);
        EXPECT_EQ(Utf16Length(s), plain(s)) << ListingOf(s);
    }
    const std::string text = "\u4E2D\U00020087A\u00E9";
    EXPECT_EQ(Utf16Length(text + text + text), 15u);
    // Long enough that counts of many words are summed.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "\U00020087\u4E2D\u00E9";
    EXPECT_EQ(Utf16Length(many), 20000u);
    EXPECT_EQ(Utf16Length(many + "ABC"), 20003u);
}

// ---- writing and reading back ----

void ExpectRoundTrip(ByteForm form, const std::string& bytes) {
    const std::string text = WriteByteForm(form, bytes);
    const ByteReading r = ReadBytes(Units(text));
    ASSERT_EQ(r.problem, ReadProblem::kNone) << text;
    EXPECT_EQ(ListingOf(r.bytes), ListingOf(bytes)) << text;
    ExpectSameReading(r, text);
}

TEST(RoundTrip, EveryByteValueThroughEveryForm) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const ByteForm form : kByteForms) ExpectRoundTrip(form, all);
    // Each byte alone too, but in URL encoding: an unreserved character alone is any text.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        for (const ByteForm form : {ByteForm::kCArray, ByteForm::kCString, ByteForm::kHex}) ExpectRoundTrip(form, one);
        if (WriteByteForm(ByteForm::kUrl, one).size() == 3) ExpectRoundTrip(ByteForm::kUrl, one);
    }
}

TEST(RoundTrip, RandomBytesThroughEveryForm) {
    std::mt19937 random(42);
    for (int run = 0; run < 300; ++run) {
        std::string bytes(random() % 70 + 1, '\0');
        // Often from a small alphabet, which makes hex digits after escapes, "??" and line breaks.
        const bool small = run % 2 == 0;
        for (char& c : bytes) c = static_cast<char>(small ? "\xD6?\n\"\\aF0 %"[random() % 10] : random());
        for (const ByteForm form : kByteForms) {
            if (form == ByteForm::kUrl && WriteByteForm(form, bytes).find('%') == std::string::npos) continue;
            ExpectRoundTrip(form, bytes);
        }
    }
}

TEST(ListingOf, IsWhatButton1Writes) {
    EXPECT_EQ(ListingOf(kWelcome), "BB B6 D3 AD B9 E2 C1 D9 41 ");
    EXPECT_EQ(ListingOf(""), "");
}

}  // namespace
}  // namespace marvek

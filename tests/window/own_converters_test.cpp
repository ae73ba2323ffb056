// The project's own UTF-8 and GB18030 converters: every character both ways, the edges of
// each form of code, GB 18030-2022's changes, and ill-formed bytes as U+FFFD per maximal
// subpart.
#include "window/own_converters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace marvek {
namespace {

constexpr char32_t kFffd = 0xFFFD;

// "81 30 81 30" as its bytes.
std::string Bytes(const char* hex) {
    std::string s;
    unsigned b = 0;
    int n = 0;
    while (std::sscanf(hex, " %2x%n", &b, &n) == 1) {
        s += static_cast<char>(b);
        hex += n;
    }
    return s;
}

// Bytes and code units as hex, so that a failure shows where they part.
std::string Hex(std::string_view bytes) {
    std::string s;
    char piece[4];
    for (const char c : bytes) {
        std::snprintf(piece, sizeof piece, "%02X ", static_cast<unsigned char>(c));
        s += piece;
    }
    return s;
}
std::string Hex(std::u16string_view units) {
    std::string s;
    char piece[6];
    for (const char16_t u : units) {
        std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(u));
        s += piece;
    }
    return s;
}

std::u16string Utf16(const std::u32string& characters) {
    std::u16string s;
    for (const char32_t c : characters) {
        if (c < 0x10000) {
            s += static_cast<char16_t>(c);
        } else {
            s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            s += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return s;
}

const Gb18030Converter& Gb18030() {
    static const Gb18030Converter converter;
    return converter;
}

// A character and its bytes, both ways.
struct Code {
    char32_t character;
    const char* bytes;
};
void PrintTo(const Code& c, std::ostream* os) { *os << std::hex << "U+" << static_cast<unsigned>(c.character) << " " << c.bytes; }

// Bytes and what they decode to.
struct Decoding {
    const char* bytes;
    std::u32string text;
};
void PrintTo(const Decoding& d, std::ostream* os) { *os << d.bytes; }

// What both encodings share.
template <typename Converter>
class BothEncodings : public ::testing::Test {
protected:
    const Converter& converter() {
        if constexpr (std::is_same_v<Converter, Gb18030Converter>) return Gb18030();
        else return utf8_;
    }

private:
    Utf8Converter utf8_;
};
using Converters = ::testing::Types<Utf8Converter, Gb18030Converter>;
TYPED_TEST_SUITE(BothEncodings, Converters);

// One character at a time and all of them in one text; every character's bytes differ from
// every other's.
TYPED_TEST(BothEncodings, EveryScalarValueComesBackFromItsOwnBytes) {
    const auto& converter = this->converter();
    EXPECT_TRUE(converter.encode(Utf16({0})).empty());
    std::u16string all;
    std::vector<std::string> codes;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::u16string one = Utf16({c});
        const Text bytes = converter.encode(one);
        ASSERT_EQ(converter.decode(bytes.view()), one) << std::hex << "U+" << static_cast<unsigned>(c) << ": " << Hex(bytes.view());
        codes.emplace_back(bytes.view());
        all += one;
    }
    std::sort(codes.begin(), codes.end());
    const auto twin = std::adjacent_find(codes.begin(), codes.end());
    EXPECT_EQ(twin, codes.end()) << "two characters are " << Hex(*twin);
    const Text bytes = converter.encode(all);
    EXPECT_EQ(converter.decode(bytes.view()), all);
}

// Runs of every length between characters of more than one byte: the ASCII paths take four
// units or eight bytes at a time, and must hand over to the others at every offset.
TYPED_TEST(BothEncodings, AsciiRunsOfEveryLengthBetweenOtherCharacters) {
    const auto& converter = this->converter();
    std::u16string text;
    for (int run = 0; run < 20; ++run) {
        text += Utf16({0x4E2D});
        for (int i = 0; i < run; ++i) text += static_cast<char16_t>('a' + i);
        text += Utf16({0x1F600});
        for (int i = 0; i < run; ++i) text += static_cast<char16_t>('A' + i);
    }
    const Text bytes = converter.encode(text);
    EXPECT_EQ(Hex(converter.decode(bytes.view())), Hex(text));
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::u16string_view head = std::u16string_view(text).substr(0, cut);
        const bool splitsPair = cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF;
        if (splitsPair) continue;
        ASSERT_EQ(converter.decode(converter.encode(head).view()), head) << cut;
    }
}

TYPED_TEST(BothEncodings, LoneSurrogatesBecomeQuestionMarks) {
    const auto& converter = this->converter();
    const std::string smiley(converter.encode(Utf16({0x1F600})).view());
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"a\xD800" "b", "a?b"},
        {u"a\xDC00" "b", "a?b"},
        {u"abcd\xD83D", "abcd?"},
        {u"\xDE00\xD83D", "??"},
        {u"\xD83D\xD83D\xDE00", "?" + smiley},
        {u"\xD83D\xDE00\xDE00", smiley + "?"},
        {u"\xD800\xD800\xD800\xD800" "abcd", "????abcd"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(converter.encode(c.text).view()), Hex(c.bytes)) << Hex(c.text);
}

TYPED_TEST(BothEncodings, TextEndsAtItsFirstZero) {
    const auto& converter = this->converter();
    using namespace std::string_literals;
    EXPECT_EQ(converter.encode(u"ab\0cd"s).view(), "ab");
    EXPECT_EQ(converter.encode(u"abcdefgh\0ijklmnop"s).view(), "abcdefgh");
    EXPECT_EQ(converter.encode(u"abc\0efgh"s).view(), "abc");
    EXPECT_EQ(converter.encode(u"\0abcd"s).view(), "");
    EXPECT_EQ(converter.encode(Utf16({0x4E2D, 0, 0x4E2D})), converter.encode(Utf16({0x4E2D})));
    EXPECT_EQ(converter.encode(Utf16({0x1F600, 0, 'a'})), converter.encode(Utf16({0x1F600})));
}

TYPED_TEST(BothEncodings, DecodedTextHasRoomToGrow) {
    const auto& converter = this->converter();
    std::u16string text;
    for (int i = 0; i < 5000; ++i) text += u"D6 D0 \x4E2D";
    for (const std::u16string& t : {text, std::u16string(u"A"), std::u16string(10000, u'x')}) {
        const WideText s = converter.decode(converter.encode(t).view());
        EXPECT_EQ(s, t);
        EXPECT_GT(s.capacity(), s.size());
    }
}

class Gb18030Codes : public ::testing::TestWithParam<Code> {};

TEST_P(Gb18030Codes, EncodeAndDecodeBothWays) {
    const std::u16string text = Utf16({GetParam().character});
    const std::string bytes = Bytes(GetParam().bytes);
    EXPECT_EQ(Hex(Gb18030().encode(text).view()), Hex(bytes));
    EXPECT_EQ(Hex(Gb18030().decode(bytes)), Hex(text));
}

// Characters of each form, and the four-byte codes at the edges of the first plane's runs
// (where the ranges step over the two-byte codes and the surrogates) and of the planes beyond.
INSTANTIATE_TEST_SUITE_P(
    Edges, Gb18030Codes,
    ::testing::Values(Code{'A', "41"}, Code{0x7F, "7F"}, Code{0x4E2D, "D6 D0"}, Code{0x20AC, "A2 E3"},
                      Code{0x4E02, "81 40"}, Code{0xE4C5, "FE FE"}, Code{0xFF01, "A3 A1"}, Code{0xE000, "AA A1"},
                      Code{0x0080, "81 30 81 30"}, Code{0x00A3, "81 30 84 35"}, Code{0x00A4, "A1 E8"},
                      Code{0x00A5, "81 30 84 36"}, Code{0x0450, "81 30 D2 39"}, Code{0x0451, "A7 D7"},
                      Code{0x0452, "81 30 D3 30"}, Code{0x200F, "81 36 A5 31"}, Code{0x2010, "A9 5C"},
                      Code{0x2011, "81 36 A5 32"}, Code{0xD7FF, "83 36 C7 38"}, Code{0xE76B, "A2 B0"},
                      Code{0xE76C, "83 36 C7 39"}, Code{0xE7C8, "83 36 C8 30"}, Code{0xFFE6, "84 31 A2 34"},
                      Code{0xFFFF, "84 31 A4 39"}, Code{0x10000, "90 30 81 30"}, Code{0x1F600, "94 39 FC 36"},
                      Code{0x20087, "95 32 90 31"}, Code{0x10FFFF, "E3 32 9A 35"}));

// GB 18030-2022's mapping where the WHATWG index of 2017 had another, one code at a time; and
// the codes that keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Edition2022, Gb18030Codes,
    ::testing::Values(
        Code{0xFE10, "A6 D9"}, Code{0xFE12, "A6 DA"}, Code{0xFE11, "A6 DB"}, Code{0xFE13, "A6 DC"},
        Code{0xFE14, "A6 DD"}, Code{0xFE15, "A6 DE"}, Code{0xFE16, "A6 DF"}, Code{0xFE17, "A6 EC"},
        Code{0xFE18, "A6 ED"}, Code{0xFE19, "A6 F3"}, Code{0x9FB4, "FE 59"}, Code{0x9FB5, "FE 61"},
        Code{0x9FB6, "FE 66"}, Code{0x9FB7, "FE 67"}, Code{0x9FB8, "FE 6D"}, Code{0x9FB9, "FE 7E"},
        Code{0x9FBA, "FE 90"}, Code{0x9FBB, "FE A0"},
        Code{0xE78D, "84 31 82 36"}, Code{0xE78E, "84 31 82 38"}, Code{0xE78F, "84 31 82 37"},
        Code{0xE790, "84 31 82 39"}, Code{0xE791, "84 31 83 30"}, Code{0xE792, "84 31 83 31"},
        Code{0xE793, "84 31 83 32"}, Code{0xE794, "84 31 83 33"}, Code{0xE795, "84 31 83 34"},
        Code{0xE796, "84 31 83 35"}, Code{0xE81E, "82 35 90 37"}, Code{0xE826, "82 35 90 38"},
        Code{0xE82B, "82 35 90 39"}, Code{0xE82C, "82 35 91 30"}, Code{0xE832, "82 35 91 31"},
        Code{0xE843, "82 35 91 32"}, Code{0xE854, "82 35 91 33"}, Code{0xE864, "82 35 91 34"},
        Code{0xFE1A, "84 31 83 36"}, Code{0x9FBC, "82 35 91 35"},
        Code{0xE5E5, "A3 A0"}, Code{0x3000, "A1 A1"}, Code{0x1E3F, "A8 BC"}, Code{0xE7C7, "81 35 F4 37"},
        Code{0x1E3E, "81 35 F4 36"}, Code{0x1E40, "81 35 F4 38"},
        Code{0xE816, "FE 51"}, Code{0xE817, "FE 52"}, Code{0xE818, "FE 53"}, Code{0xE831, "FE 6C"},
        Code{0xE83B, "FE 76"}, Code{0xE855, "FE 91"}));

class Utf8Codes : public ::testing::TestWithParam<Code> {};

TEST_P(Utf8Codes, EncodeAndDecodeBothWays) {
    const std::u16string text = Utf16({GetParam().character});
    const std::string bytes = Bytes(GetParam().bytes);
    // U+0000 ends a text before it; its byte still decodes.
    if (GetParam().character != 0) {
        EXPECT_EQ(Hex(Utf8Converter().encode(text).view()), Hex(bytes));
    }
    EXPECT_EQ(Hex(Utf8Converter().decode(bytes)), Hex(text));
}

// The first and last sequence of each row of the Unicode Standard's table of well-formed
// UTF-8 (Table 3-7).
INSTANTIATE_TEST_SUITE_P(
    WellFormedRows, Utf8Codes,
    ::testing::Values(Code{0x0000, "00"}, Code{0x007F, "7F"}, Code{0x0080, "C2 80"}, Code{0x07FF, "DF BF"},
                      Code{0x0800, "E0 A0 80"}, Code{0x0FFF, "E0 BF BF"}, Code{0x1000, "E1 80 80"},
                      Code{0xCFFF, "EC BF BF"}, Code{0xD000, "ED 80 80"}, Code{0xD7FF, "ED 9F BF"},
                      Code{0xE000, "EE 80 80"}, Code{0xFFFF, "EF BF BF"}, Code{0x10000, "F0 90 80 80"},
                      Code{0x3FFFF, "F0 BF BF BF"}, Code{0x40000, "F1 80 80 80"}, Code{0xFFFFF, "F3 BF BF BF"},
                      Code{0x100000, "F4 80 80 80"}, Code{0x10FFFF, "F4 8F BF BF"}));

class Utf8IllFormed : public ::testing::TestWithParam<Decoding> {};

TEST_P(Utf8IllFormed, EachMaximalSubpartIsOneReplacement) {
    EXPECT_EQ(Hex(Utf8Converter().decode(Bytes(GetParam().bytes))), Hex(Utf16(GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8IllFormed,
    ::testing::Values(
        // The Unicode Standard's examples (Tables 3-8 to 3-11).
        Decoding{"61 F1 80 80 E1 80 C2 62 80 63 80 BF 64", {'a', kFffd, kFffd, kFffd, 'b', kFffd, 'c', kFffd, kFffd, 'd'}},
        Decoding{"C0 AF E0 80 BF F0 81 82 41", {kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, 'A'}},
        Decoding{"ED A0 80 ED BF BF ED AF 41", {kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, kFffd, 'A'}},
        Decoding{"F4 91 92 93 FF 41 80 BF 42", {kFffd, kFffd, kFffd, kFffd, kFffd, 'A', kFffd, kFffd, 'B'}},
        Decoding{"E1 80 E2 F0 91 92 F1 BF 41", {kFffd, kFffd, kFffd, kFffd, 'A'}},
        // Overlongs, surrogates, beyond U+10FFFF: no byte starts a sequence after the lead.
        Decoding{"C0 AF", {kFffd, kFffd}}, Decoding{"C1 BF", {kFffd, kFffd}},
        Decoding{"E0 80 AF", {kFffd, kFffd, kFffd}}, Decoding{"E0 9F BF", {kFffd, kFffd, kFffd}},
        Decoding{"ED A0 80", {kFffd, kFffd, kFffd}}, Decoding{"F0 8F BF BF", {kFffd, kFffd, kFffd, kFffd}},
        Decoding{"F4 90 80 80", {kFffd, kFffd, kFffd, kFffd}}, Decoding{"F5 80 80 80", {kFffd, kFffd, kFffd, kFffd}},
        Decoding{"FE FF 80", {kFffd, kFffd, kFffd}},
        // Cut short by another byte or by the end: one replacement for what there is.
        Decoding{"E1 80 41", {kFffd, 'A'}}, Decoding{"C2 41", {kFffd, 'A'}}, Decoding{"F1 80 80 41", {kFffd, 'A'}},
        Decoding{"F1 80 80", {kFffd}}, Decoding{"C2", {kFffd}}, Decoding{"E0 A0", {kFffd}}, Decoding{"F4 8F BF", {kFffd}},
        Decoding{"41 42 43 44 45 46 47 48 E4 B8", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', kFffd}},
        Decoding{"E4 B8 E4 B8 AD", {kFffd, 0x4E2D}}, Decoding{"80 E4 B8 AD 80", {kFffd, 0x4E2D, kFffd}},
        Decoding{"F0 9F 98 80 F0 9F 98", {0x1F600, kFffd}}));

class Gb18030IllFormed : public ::testing::TestWithParam<Decoding> {};

TEST_P(Gb18030IllFormed, EachMaximalSubpartIsOneReplacement) {
    EXPECT_EQ(Hex(Gb18030().decode(Bytes(GetParam().bytes))), Hex(Utf16(GetParam().text)));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Gb18030IllFormed,
    ::testing::Values(
        // Bytes that begin nothing.
        Decoding{"80", {kFffd}}, Decoding{"FF", {kFffd}}, Decoding{"80 41 FF 42", {kFffd, 'A', kFffd, 'B'}},
        Decoding{"80 40", {kFffd, '@'}}, Decoding{"FF A1", {kFffd, kFffd}},
        // A lead byte with nothing fitting after it is one replacement, and the next byte stands
        // for itself.
        Decoding{"81", {kFffd}}, Decoding{"41 D6", {'A', kFffd}}, Decoding{"81 7F", {kFffd, 0x7F}},
        Decoding{"81 FF", {kFffd, kFffd}}, Decoding{"81 20", {kFffd, ' '}}, Decoding{"81 2F", {kFffd, '/'}},
        Decoding{"81 3A", {kFffd, ':'}}, Decoding{"D6 0A D6 D0", {kFffd, 0x0A, 0x4E2D}}, Decoding{"81 80 40", {0x4E90, '@'}},
        // A four-byte code cut short after two or three bytes: one replacement for them.
        Decoding{"81 30", {kFffd}}, Decoding{"81 30 41", {kFffd, 'A'}}, Decoding{"81 30 80 30", {kFffd, kFffd, '0'}},
        Decoding{"81 30 FF 30", {kFffd, kFffd, '0'}}, Decoding{"81 30 30", {kFffd, '0'}},
        Decoding{"81 30 81", {kFffd}}, Decoding{"81 30 81 41", {kFffd, 'A'}},
        Decoding{"81 30 81 81 40", {kFffd, 0x4E02}}, Decoding{"81 30 81 3A", {kFffd, ':'}},
        Decoding{"FE 39 FE", {kFffd}},
        // Four-byte codes no character has: one replacement for all four.
        Decoding{"84 31 A5 30 41", {kFffd, 'A'}}, Decoding{"84 39 FE 39", {kFffd}}, Decoding{"85 30 81 30", {kFffd}},
        Decoding{"8F 39 FE 39", {kFffd}}, Decoding{"E3 32 9A 36 41", {kFffd, 'A'}}, Decoding{"E3 39 FE 39", {kFffd}},
        Decoding{"E4 30 81 30", {kFffd}}, Decoding{"FE 39 FE 39 30", {kFffd, '0'}},
        // And the neighbours that have one.
        Decoding{"84 31 A4 39 90 30 81 30", {0xFFFF, 0x10000}}));

}  // namespace
}  // namespace marvek

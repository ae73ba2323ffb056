// The maps behind the linked highlight in GB18030 and UTF-8, whose characters take one to four
// bytes and, beyond the first plane, two code units: the bytes are written out here, so the
// maps are checked against the encodings themselves, without a converter or a toolkit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/pieces.h"
#include "links/char_bytes.h"
#include "links/piece_map.h"

namespace marvek {
namespace {

using Side = RunMap::Side;

// A character as a box holds it, its bytes, and whether the code page lacked it.
struct Char {
    std::u16string units;
    std::string bytes;
    bool substituted = false;
};

// Every run of the map against the characters it was made of, read both ways.
void ExpectRuns(const RunMap& map, const std::vector<Char>& chars, Side unitsSide) {
    const Side bytesSide = unitsSide == RunMap::kA ? RunMap::kB : RunMap::kA;
    ASSERT_EQ(map.runs(), static_cast<std::int64_t>(chars.size()));
    std::int64_t unit = 0, byte = 0;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const auto run = static_cast<std::int64_t>(k);
        ASSERT_EQ(map.startOn(unitsSide, run), unit) << "character " << k;
        ASSERT_EQ(map.startOn(bytesSide, run), byte) << "character " << k;
        for (std::size_t i = 0; i < chars[k].units.size(); ++i)
            ASSERT_EQ(map.runAt(unitsSide, unit + static_cast<std::int64_t>(i)), run) << "character " << k;
        for (std::size_t i = 0; i < chars[k].bytes.size(); ++i)
            ASSERT_EQ(map.runAt(bytesSide, byte + static_cast<std::int64_t>(i)), run) << "character " << k;
        unit += static_cast<std::int64_t>(chars[k].units.size());
        byte += static_cast<std::int64_t>(chars[k].bytes.size());
    }
    EXPECT_EQ(map.total(unitsSide), unit);
    EXPECT_EQ(map.total(bytesSide), byte);
}

// A text of the characters drawn from `alphabet`, long enough to cross many blocks of 64.
std::vector<Char> Draw(const std::vector<Char>& alphabet, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Char> chars;
    for (int i = 0; i < count; ++i) chars.push_back(alphabet[rng() % alphabet.size()]);
    return chars;
}

struct Encoding {
    const char* name;
    CodePageId id;
    std::vector<Char> plain;   // no pair, nothing substituted
    // Pairs and lone surrogates, written as "?" (of one kind only, so that no two drawn side
    // by side make a pair).
    std::vector<Char> others;
};

void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

const Encoding kEncodings[] = {
    {"UTF-8",
     CodePageId::k65001,
     {{u"a", "a"}, {u"?", "?"}, {u"é", "\xC3\xA9"}, {u"中", "\xE4\xB8\xAD"}, {u"　", "\xE3\x80\x80"}, {u"\uFFFD", "\xEF\xBF\xBD"}},
     {{u"😀", "\xF0\x9F\x98\x80"}, {u"\xDC00", "?", true}, {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"}}},
    {"GB18030",
     CodePageId::k54936,
     {{u"a", "a"}, {u"?", "?"}, {u"中", "\xD6\xD0"}, {u"　", "\xA1\xA1"}, {u"\u0080", "\x81\x30\x81\x30"},
      {u"\uFFFD", "\x84\x31\xA4\x37"}, {u"€", "\xA2\xE3"}},
     {{u"😀", "\x94\x39\xFC\x36"}, {u"\xD800", "?", true}, {u"\U0010FFFF", "\xE3\x32\x9A\x35"}}},
};

class MultiByteLinks : public ::testing::TestWithParam<Encoding> {
protected:
    static std::u16string UnitsOf(const std::vector<Char>& chars) {
        std::u16string s;
        for (const Char& c : chars) s += c.units;
        return s;
    }
    static std::string BytesOf(const std::vector<Char>& chars) {
        std::string s;
        for (const Char& c : chars) s += c.bytes;
        return s;
    }
};

// 按钮1's map: each character against its bytes, a pair as one character of four bytes, a
// lone surrogate as the question mark it became, counted as a character the code page lacks.
TEST_P(MultiByteLinks, MapsCharactersToTheirBytes) {
    const Encoding& e = GetParam();
    std::vector<Char> mixed = e.plain;
    mixed.insert(mixed.end(), e.others.begin(), e.others.end());
    for (const auto& [what, alphabet] : {std::pair{"without pairs", e.plain}, std::pair{"with pairs", mixed}}) {
        SCOPED_TRACE(what);
        const std::vector<Char> chars = Draw(alphabet, 500, 34);
        const std::u16string units = UnitsOf(chars);
        const std::string bytes = BytesOf(chars);
        RunMap map;
        Substitutions subs;
        ASSERT_TRUE(MapCharactersToBytes(TextRef(units), bytes, &map, &subs, ClassesOf(e.id)));
        ExpectRuns(map, chars, RunMap::kA);
        std::int64_t substituted = 0, first = -1;
        for (std::size_t k = 0; k < chars.size(); ++k)
            if (chars[k].substituted && substituted++ == 0) first = static_cast<std::int64_t>(k);
        EXPECT_EQ(subs.count, substituted);
        EXPECT_EQ(subs.firstChar, first);
        // Bytes that are not the text's give no map.
        EXPECT_FALSE(MapCharactersToBytes(TextRef(units), bytes + "a", &map, &subs, ClassesOf(e.id)));
    }
}

// 按钮2's map: the decoded bytes against the characters shown, from the bytes alone and from
// the characters shown, which must agree.
TEST_P(MultiByteLinks, MapsDecodedBytesToCharacters) {
    const Encoding& e = GetParam();
    std::vector<Char> mixed = e.plain;
    mixed.insert(mixed.end(), e.others.begin(), e.others.end());
    std::vector<Char> shownChars;
    for (const Char& c : mixed)
        if (!c.substituted) shownChars.push_back(c);
    const std::vector<Char> chars = Draw(shownChars, 500, 35);
    const std::u16string shown = UnitsOf(chars);
    const std::string bytes = BytesOf(chars);
    for (const std::u16string_view given : {std::u16string_view(), std::u16string_view(shown)}) {
        UnshownBytes unshown;
        ExpectRuns(MapBytesToCharacters(bytes, given, &unshown, ClassesOf(e.id)), chars, RunMap::kB);
        EXPECT_EQ(unshown.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, MultiByteLinks, ::testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.id == CodePageId::k65001 ? "Utf8" : "Gb18030"); });

// Bytes that are no character: each maximal subpart of an ill-formed sequence is one U+FFFD,
// and the notice counts their bytes and names the first.
struct IllFormed {
    const char* name;
    CodePageId id;
    std::vector<Char> chars;  // as the decoder shows them
    std::int64_t unshownBytes, firstByte, firstChar;
};
void PrintTo(const IllFormed& c, std::ostream* os) { *os << c.name; }

class IllFormedBytes : public ::testing::TestWithParam<IllFormed> {};
TEST_P(IllFormedBytes, EachMaximalSubpartIsOneCharacter) {
    const IllFormed& c = GetParam();
    std::string bytes;
    for (const Char& ch : c.chars) bytes += ch.bytes;
    UnshownBytes unshown;
    ExpectRuns(MapBytesToCharacters(bytes, u"", &unshown, ClassesOf(c.id)), c.chars, RunMap::kB);
    EXPECT_EQ(unshown.count, c.unshownBytes);
    EXPECT_EQ(unshown.firstByte, c.firstByte);
    EXPECT_EQ(unshown.firstChar, c.firstChar);
    if (c.firstByte >= 0) {
        EXPECT_EQ(unshown.first, static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(c.firstByte)]));
    }
}
const std::u16string kR = u"\uFFFD";
INSTANTIATE_TEST_SUITE_P(
    Sequences, IllFormedBytes,
    ::testing::Values(
        IllFormed{"Utf8CutThreeBytes", CodePageId::k65001, {{u"a", "a"}, {kR, "\xE4\xB8"}, {u"A", "A"}}, 2, 1, 1},
        IllFormed{"Utf8Overlong", CodePageId::k65001, {{kR, "\xC0"}, {kR, "\xAF"}, {u"😀", "\xF0\x9F\x98\x80"}}, 2, 0, 0},
        IllFormed{"Utf8Surrogate", CodePageId::k65001, {{kR, "\xED"}, {kR, "\xA0"}, {kR, "\x80"}}, 3, 0, 0},
        IllFormed{"Utf8CutFourAtTheEnd", CodePageId::k65001, {{u"中", "\xE4\xB8\xAD"}, {kR, "\xF0\x9F\x98"}}, 3, 3, 1},
        IllFormed{"Utf8BeyondTheLast", CodePageId::k65001, {{kR, "\xF4"}, {kR, "\x90"}, {kR, "\x80"}, {kR, "\x80"}}, 4, 0, 0},
        IllFormed{"Gb18030ThreeOfFour", CodePageId::k54936, {{u"a", "a"}, {kR, "\x81\x30\x81"}, {u"A", "A"}}, 3, 1, 1},
        IllFormed{"Gb18030LeadAndDigit", CodePageId::k54936, {{kR, "\x81\x30"}, {u" ", " "}}, 2, 0, 0},
        IllFormed{"Gb18030LoneBytes", CodePageId::k54936, {{kR, "\x80"}, {kR, "\xFF"}, {kR, "\x81"}, {u" ", " "}}, 3, 0, 0},
        IllFormed{"Gb18030UnassignedFourBytes", CodePageId::k54936,
                  {{u"\uFFFF", "\x84\x31\xA4\x39"}, {kR, "\x84\x31\xA5\x30"}, {u"\U0010FFFF", "\xE3\x32\x9A\x35"}, {kR, "\xE3\x32\x9A\x36"}},
                  8, 4, 1},
        IllFormed{"Gb18030NothingWrong", CodePageId::k54936, {{u"中", "\xD6\xD0"}, {u"😀", "\x94\x39\xFC\x36"}}, 0, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The pieces of a listing as the decoder cuts them, for listings with characters of every
// length typed into them, against PieceAt's walk.
TEST(MultiBytePieces, AgreeWithTheDecodersCut) {
    const std::vector<std::string> tokens{"41 ", "a ", " ", "\xE4\xB8\xAD", "\xE3\x80\x80", "\xF0\x9F\x98\x80", "\xE3\x80",
                                          "\xD6\xD0", "\x94\x39\xFC\x36", "\x81\x30", "\x81 ", "\x80", "\xFF ", "4"};
    std::mt19937 rng(36);
    for (const Stepping stepping : {Stepping::kGb18030, Stepping::kUtf8}) {
        for (int round = 0; round < 60; ++round) {
            std::string listing;
            const int count = 1 + static_cast<int>(rng() % 300);
            for (int i = 0; i < count; ++i) listing += tokens[rng() % tokens.size()];
            std::vector<std::int64_t> starts;
            for (std::size_t at = 0; at < listing.size(); at = PieceAt(listing, at, stepping).next)
                starts.push_back(static_cast<std::int64_t>(at));
            const PieceMap map = PieceMap::Of(listing, static_cast<std::int64_t>(starts.size()), false, stepping);
            ASSERT_EQ(map.runs(), static_cast<std::int64_t>(starts.size())) << "round " << round;
            for (std::size_t k = 0; k < starts.size(); ++k) {
                ASSERT_EQ(map.startOn(RunMap::kA, static_cast<std::int64_t>(k)), starts[k]) << "round " << round << ", piece " << k;
                ASSERT_EQ(map.runAt(RunMap::kA, starts[k]), static_cast<std::int64_t>(k)) << "round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace marvek

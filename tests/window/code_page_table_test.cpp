// The code-page tables both front ends share, made from a stand-in converter: the decoding
// walk in every double-byte code page, and Windows' rules where a converter parts from them.
#include "window/code_page_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace marvek {
namespace {

// A pair's character in the stand-in code pages: one-to-one, below the surrogates.
char16_t PairChar(unsigned char lead, unsigned char trail) {
    return static_cast<char16_t>(0x4E00 + (lead - 0x81) * 191 + (trail - 0x40));
}

// What the walk must give: each byte read in turn.
std::u16string Expected(const ByteClasses& c, std::string_view bytes) {
    std::u16string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!c.isLead(b)) {
            s += c.single(b);
        } else if (i + 1 < bytes.size() && c.isTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            s += PairChar(b, static_cast<unsigned char>(bytes[++i]));
        } else {
            s += kReplacement;
        }
    }
    return s;
}

// The stand-in converter: the code page's single bytes, every pair its PairChar; and, as some
// converters do, a substitute of its own for U+00A5 (5C, the backslash's byte).
PlatformTable StandIn(CodePageId id) {
    const ByteClasses& c = ClassesOf(id);
    return PlatformTable(
        id,
        [&c](char16_t u, char* out) {
            if (u < 0x80) return out[0] = static_cast<char>(u), 1;
            if (u == 0xA5) return out[0] = '\x5C', 1;
            for (int b = 0x80; b < 0x100; ++b)
                if (!c.isLead(static_cast<unsigned char>(b)) && c.single(static_cast<unsigned char>(b)) == u)
                    return out[0] = static_cast<char>(b), 1;
            if (u < 0x4E00 || u >= 0xD800) return 0;
            const int k = u - 0x4E00;
            out[0] = static_cast<char>(0x81 + k / 191);
            out[1] = static_cast<char>(0x40 + k % 191);
            return 2;
        },
        [&c](std::string_view bytes, std::u16string& out) {
            const auto b0 = static_cast<unsigned char>(bytes[0]);
            if (bytes.size() == 1) out += c.single(b0) ? c.single(b0) : u'?';
            else out += PairChar(b0, static_cast<unsigned char>(bytes[1]));
        });
}

struct Case {
    const char* name;
    std::string bytes;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, ReadsEveryByteInEveryCodePage) {
    for (const CodePageInfo& info : kCodePages) {
        if (info.ownConverter()) continue;  // no platform converter behind them
        const PlatformTable table = StandIn(info.id);
        EXPECT_EQ(table.decode(GetParam().bytes), Expected(ClassesOf(info.id), GetParam().bytes)) << info.number;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Decoding,
    ::testing::Values(
        Case{"Empty", ""},
        Case{"Mixed", "\xD6\xD0\x80" "A\xA1\xA1\r\n\xFF"},
        Case{"LeadByteLast", "A\x81"},
        Case{"LeadByteBeforeALineFeed", "\x81\nB"},
        Case{"LeadByteBefore7FAndAPair", "\xD6\x7F\xD6\xD0"},
        Case{"LeadBytesInARow", "\x81\x81\x81"},
        Case{"KatakanaAndTheBytesAround", "\xA0\xB1 \xDF\xE0\x40\xFD\xFE\xFF"},
        Case{"LongAsciiRunAfterALeadByte", "\x81" + std::string(40, '4') + "\xD6"},
        Case{"LongAsciiRunSplitsPairs", "\xD6\xD0" + std::string(10000, 'a') + "\xD6\xD0"},
        Case{"ManyPairsOddStart", [] {
                 std::string s = "A";
                 for (int i = 0; i < 20000; ++i) s += "\xD6\xD0" "b";
                 return s;
             }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decoding, RandomPiecesAgreeWithReadingByteByByte) {
    const std::vector<std::string> pieces{std::string(40, 'A'), std::string(31, 'b'), "\xD6\xD0", "\x81", "\x81\x0A",
                                          "\x80", "\xFF", "\x81\x41", std::string(70, '4'), "\xD6", "\xA1", "\xB1",
                                          "\xA4\x40", "\xC8\x41"};
    std::mt19937 rng(936);
    for (const CodePageInfo& info : kCodePages) {
        if (info.ownConverter()) continue;  // no platform converter behind them
        const PlatformTable table = StandIn(info.id);
        for (int round = 0; round < 100; ++round) {
            std::string bytes;
            const int count = 1 + static_cast<int>(rng() % (round < 80 ? 16 : 4000));
            for (int i = 0; i < count; ++i) bytes += pieces[rng() % pieces.size()];
            ASSERT_EQ(table.decode(bytes), Expected(ClassesOf(info.id), bytes)) << info.number << ", round " << round;
        }
    }
}

TEST(Decoding, LeavesRoomToGrow) {
    std::string listing;
    for (int i = 0; i < 5000; ++i) listing += "D6 D0 ";
    const WideText s = StandIn(CodePageId::k936).decode(listing);
    EXPECT_EQ(s, std::u16string(listing.begin(), listing.end()));
    EXPECT_GT(s.capacity(), s.size());
}

// Every character the converter gives bytes for comes back from them; a substitute of the
// converter's own (5C for ¥) becomes a question mark, as a character the code page lacks.
TEST(Encoding, KeepsOnlyBytesThatDecodeToTheCharacter) {
    for (const CodePageInfo& info : kCodePages) {
        if (info.ownConverter()) continue;  // no platform converter behind them
        const PlatformTable table = StandIn(info.id);
        // 88 A1 is a pair in every code page.
        const std::u16string pair(1, PairChar(0x88, 0xA1));
        const Text bytes = table.encode(u"a\u00A5" + pair + u"\U0001F600");
        EXPECT_EQ(bytes.view(), std::string("a?\x88\xA1?")) << info.number;
        EXPECT_EQ(table.decode(bytes.view()), u"a?" + pair + u"?") << info.number;
    }
}

// What converters do beyond Windows: the single bytes as something else, an unassigned pair as
// U+FFFD, ASCII control codes swapped. Windows' rules hold.
TEST(Converters, PartingFromWindowsFollowWindows) {
    for (const CodePageInfo& info : kCodePages) {
        if (info.ownConverter()) continue;  // no platform converter behind them
        const ByteClasses& c = ClassesOf(info.id);
        const PlatformTable table(
            info.id,
            [](char16_t u, char* out) {
                out[0] = static_cast<char>(u == 0x1A ? 0x7F : u == 0x7F ? 0x1A : 0x3F);
                return 1;
            },
            [](std::string_view bytes, std::u16string& out) { out += bytes.size() == 1 ? u'\x1A' : u'\uFFFD'; });
        const std::u16string expected{c.single(0x80), c.single(0xFF), info.unassigned};
        EXPECT_EQ(table.decode("\x80\xFF\x88\xA1"), expected) << info.number;
        EXPECT_EQ(table.encode(u"\x1A\x7F").view(), "\x1A\x7F") << info.number;
        const char16_t single = c.single(0x80);
        EXPECT_EQ(table.encode(std::u16string_view(&single, 1)).view(), "\x80") << info.number;
    }
}

}  // namespace
}  // namespace marvek

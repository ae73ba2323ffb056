// The decoding walk both front ends share, with a stand-in converter that refuses any run a
// platform's converter could misread: one that is too long or that cuts a two-byte character.
#include "window/code_page_decoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/code_page_936.h"

namespace marvek {
namespace {

bool Lead(unsigned char b) { return cp936::IsLeadByte(b); }
bool Trail(unsigned char b) { return cp936::IsTrailByte(b); }

// A pair's character in the stand-in code page; any one-to-one rule does.
char16_t PairChar(unsigned char lead, unsigned char trail) { return static_cast<char16_t>(0x4000 + lead * 256 + trail); }
// Bytes below 0x80 stand for themselves; 0x80 gives kByte80 and any other non-lead byte at or
// above 0x80 gives kByteFF.
char16_t SingleChar(unsigned char b) {
    return b < 0x80 ? b : b == 0x80 ? cp936::kByte80 : cp936::kByteFF;
}

// What the walk must give: each byte read in turn.
std::u16string Expected(std::string_view bytes) {
    std::u16string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A lead byte with no trail after it, at the end or before a byte such as '\n', becomes
        // kUnshown and the next byte is read afresh: "\x81\nB" gives kUnshown, '\n', 'B'.
        if (!Lead(b)) {
            s += SingleChar(b);
        } else if (i + 1 < bytes.size() && Trail(static_cast<unsigned char>(bytes[i + 1]))) {
            s += PairChar(b, static_cast<unsigned char>(bytes[++i]));
        } else {
            s += cp936::kUnshown;
        }
    }
    return s;
}

// The converter counts its calls and the bytes handed to it, so a test can see whether the walk
// used it at all.
struct StandIn {
    int calls = 0;
    std::size_t bytes = 0;

    DecodeRun run() {
        // ASSERT_* inside this void lambda returns from the lambda only, but still fails the test;
        // each assertion marks a run a platform converter could misread.
        return [this](std::string_view run, std::u16string& out) {
            ++calls;
            bytes += run.size();
            ASSERT_FALSE(run.empty());
            ASSERT_LE(run.size(), kMaxDecodeRun);
            for (std::size_t i = 0; i < run.size(); ++i) {
                const auto b = static_cast<unsigned char>(run[i]);
                if (!Lead(b)) {
                    out += SingleChar(b);
                    continue;
                }
                ASSERT_LT(i + 1, run.size()) << "a run ends inside a two-byte character";
                ASSERT_TRUE(Trail(static_cast<unsigned char>(run[i + 1]))) << "a lone lead byte reached the converter";
                out += PairChar(b, static_cast<unsigned char>(run[++i]));
            }
        };
    }
};

struct Case {
    const char* name;
    std::string bytes;
};

// Prints the case by its name, so a failure names the case instead of dumping its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decoding : public ::testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesEachCharacterOnceAndHandsOnlyWholeCharactersToTheConverter) {
    StandIn converter;
    EXPECT_EQ(DecodeCodePage936(GetParam().bytes, converter.run()), Expected(GetParam().bytes));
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
        Case{"LongAsciiRunAfterALeadByte", "\x81" + std::string(40, '4') + "\xD6"},
        Case{"LongAsciiRunSplitsPairs", "\xD6\xD0" + std::string(100, 'a') + "\xD6\xD0"},
        // Runs for the converter are cut at characters, never inside one.
        Case{"ManyPairs", [] {
                 std::string s;
                 for (int i = 0; i < 20000; ++i) s += "\xD6\xD0";
                 return s;
             }()},
        Case{"ManyPairsOddStart", [] {
                 // After "A" the pairs start at offsets 1, 4, 7 and so on, so a cut made at a
                 // fixed byte count instead of at a character boundary would land inside a pair.
                 std::string s = "A";
                 for (int i = 0; i < 20000; ++i) s += "\xD6\xD0" "b";
                 return s;
             }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decoding, RandomPiecesAgreeWithReadingByteByByte) {
    const std::vector<std::string> pieces{std::string(40, 'A'), std::string(31, 'b'), "\xD6\xD0", "\x81", "\x81\x0A",
                                          "\x80", "\xFF", "\x81\x41", std::string(70, '4'), "\xD6", "\xA1"};
    // A fixed seed makes every round repeatable, and the failure message gives the round number to
    // rerun.
    std::mt19937 rng(936);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // The first 250 rounds join 1 to 16 pieces; the last 50 join up to 4000, so inputs long
        // enough to need several runs are also covered.
        const int count = 1 + static_cast<int>(rng() % (round < 250 ? 16 : 4000));
        for (int i = 0; i < count; ++i) bytes += pieces[rng() % pieces.size()];
        StandIn converter;
        ASSERT_EQ(DecodeCodePage936(bytes, converter.run()), Expected(bytes)) << "round " << round;
    }
}

TEST(Decoding, AListingNeverReachesTheConverterAndLeavesRoomToGrow) {
    std::string listing;
    // "D6 D0 " is hex written out as ASCII text, so no byte is a lead byte and each one decodes to
    // itself.
    for (int i = 0; i < 5000; ++i) listing += "D6 D0 ";
    StandIn converter;
    const std::u16string s = DecodeCodePage936(listing, converter.run());
    EXPECT_EQ(converter.calls, 0);
    EXPECT_EQ(s, Expected(listing));
    // Spare capacity leaves room for the text to grow without reallocating.
    EXPECT_GT(s.capacity(), s.size());
}

}  // namespace
}  // namespace marvek

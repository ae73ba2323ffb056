// Every result of the core goes through one allocation path that reports its exact size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "core/alloc.h"
#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "tests/support/fail_allocation.h"

namespace marvek {
namespace {

std::int64_t g_reported = -1;
int g_calls = 0;
void Record(std::int64_t bytes) {
    g_reported = bytes;
    ++g_calls;
}

class AllocFailure : public ::testing::Test {
protected:
    void SetUp() override {
        g_reported = -1;
        g_calls = 0;
        SetAllocFailureHandler(Record);
    }
    void TearDown() override {
        FailAllocationAfter(0);
        SetAllocFailureHandler(nullptr);
    }
};

TEST_F(AllocFailure, HandlerGetsTheSizeOfEachResult) {
    const Text text("ABC");
    FailAllocationAfter(1);
    EXPECT_THROW(TextToHex(text), std::bad_alloc);
    EXPECT_EQ(g_reported, 9);

    const Text listing("41 42 43 ");
    FailAllocationAfter(1);
    EXPECT_THROW(HexToText(listing, CodePageId::k936), std::bad_alloc);
    EXPECT_EQ(g_reported, 9);  // room for one byte per piece, at most one piece per byte

    FailAllocationAfter(1);
    EXPECT_THROW(RemoveSpaces(listing, CodePageId::k936), std::bad_alloc);
    EXPECT_EQ(g_reported, 9);

    FailAllocationAfter(1);
    EXPECT_THROW(Text("hello"), std::bad_alloc);
    EXPECT_EQ(g_reported, 5);
    EXPECT_EQ(g_calls, 4);
}

TEST_F(AllocFailure, TheNthRequestFails) {
    const Text text("AB");
    FailAllocationAfter(2);
    const Text first = TextToHex(text);  // the first request is met
    EXPECT_EQ(first.view(), "41 42 ");
    EXPECT_EQ(g_calls, 0);
    EXPECT_THROW(TextToHex(first), std::bad_alloc);
    EXPECT_EQ(g_reported, 18);
    EXPECT_EQ(TextToHex(text).view(), "41 42 ");  // disarmed after it fired
}

TEST_F(AllocFailure, EmptyResultsAskForNothing) {
    FailAllocationAfter(1);
    EXPECT_TRUE(TextToHex(Text()).empty());
    EXPECT_TRUE(HexToText(Text(), CodePageId::k936).empty());
    EXPECT_TRUE(RemoveSpaces(Text(), CodePageId::k936).empty());
    EXPECT_EQ(g_calls, 0);
}

TEST_F(AllocFailure, LengthsBeyond32BitsAreRequestsThatCannotBeMet) {
    // A Text holds at most 2^31 - 1 bytes (lengths are 32-bit signed): a longer result is
    // reported with its full size, never cut.
    EXPECT_THROW(Text::Uninitialized(kMaxTextBytes + 1), std::bad_alloc);
    EXPECT_EQ(g_reported, std::int64_t{1} << 31);
    EXPECT_THROW(Text::Uninitialized(std::uint64_t{3} * 0x7FFFFFFF), std::bad_alloc);
    EXPECT_EQ(g_reported, std::int64_t{3} * 0x7FFFFFFF);  // TextToHex of the longest Text
}

TEST(Alloc, WithoutHandlerThrows) {
    SetAllocFailureHandler(nullptr);
    const Text text("A");
    FailAllocationAfter(1);
    EXPECT_THROW(TextToHex(text), std::bad_alloc);
    FailAllocationAfter(0);
}

TEST(Alloc, LargeResults) {
    const Text text(std::string(1 << 20, 'x'));
    const Text listing = TextToHex(text);  // 3 MiB: advised to use huge pages
    EXPECT_EQ(listing.size(), std::size_t{3} << 20);
    const Text back = HexToText(listing, CodePageId::k936);  // asks for 3 MiB, keeps 1 MiB
    EXPECT_EQ(back, text);
    // From 32 MiB on, buffers are fresh mappings (nothing is touched here), 2 MiB-aligned on
    // Linux for its huge pages.
    void* p = AllocateBytes(std::uint64_t{33} << 20);
    ASSERT_NE(p, nullptr);
#ifndef _WIN32
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugeBytes, 0u);
#endif
    FreeBytes(p, std::uint64_t{33} << 20);
}

#ifdef __linux__
// Whether one mapping of the process holds all of [p, p + n).
bool OneMapping(const void* p, std::uint64_t n) {
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::uintptr_t from = std::stoull(line, nullptr, 16);
        const std::uintptr_t to = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
        if (from <= begin && begin < to) return begin + n <= to;
    }
    return false;
}

// The huge-page advice leaves a large block one mapping, which is what lets realloc remap it:
// a block split by the advice is copied whole into fresh pages whenever it grows, as an edit
// box's text does at the first keystroke.
TEST(Alloc, LargeBlocksStayOneMappingAsTheyGrow) {
    constexpr std::uint64_t n = std::uint64_t{9} << 20, grown = std::uint64_t{27} << 20;
    auto* p = static_cast<char*>(AllocateBytes(n));
    EXPECT_TRUE(OneMapping(p, n));
    std::memset(p, 'a', n);
    p[n - 1] = 'z';
    p = static_cast<char*>(GrowBytes(p, n, grown));
    EXPECT_TRUE(OneMapping(p, grown));
    EXPECT_EQ(p[0], 'a');
    EXPECT_EQ(p[n - 1], 'z');
    FreeBytes(p, grown);
}
#endif

#ifdef _WIN32
// A large block is address space for twice its size, committed as it is used: it grows in
// place up to that, as an edit box's text does at its first keystroke, and beyond it moves,
// what it holds copied; a small block that grows large becomes one.
TEST(Alloc, LargeBlocksGrowInPlaceWithinTheirRoom) {
    constexpr std::uint64_t n = std::uint64_t{9} << 20, room = n + n / 16 + 64, kept = std::uint64_t{3} << 20;
    auto* p = static_cast<char*>(AllocateBytes(n));
    std::memset(p, 'a', n);
    auto* q = static_cast<char*>(GrowBytes(p, n, room));
    EXPECT_EQ(q, p);
    q[room - 1] = 'y';
    q = static_cast<char*>(ShrinkBytes(q, room, kept));
    EXPECT_EQ(q, p);
    auto* r = static_cast<char*>(GrowBytes(q, kept, 3 * n));
    EXPECT_NE(r, p);
    EXPECT_EQ(r[0], 'a');
    EXPECT_EQ(r[kept - 1], 'a');
    r[3 * n - 1] = 'x';
    FreeBytes(r, 3 * n);

    auto* small = static_cast<char*>(AllocateBytes(1000));
    std::memset(small, 's', 1000);
    auto* large = static_cast<char*>(GrowBytes(small, 1000, n));
    EXPECT_EQ(large[999], 's');
    EXPECT_EQ(GrowBytes(large, n, room), large);
    FreeBytes(large, room);
}
#endif

}  // namespace
}  // namespace marvek

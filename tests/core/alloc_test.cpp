// Every result of the core goes through one allocation path that reports its exact size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <algorithm>

#include "core/alloc.h"
#include "core/pages.h"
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
    const Text listing = TextToHex(text);  // 3 MiB: a large buffer
    EXPECT_EQ(listing.size(), std::size_t{3} << 20);
    const Text back = HexToText(listing, CodePageId::k936);  // asks for 3 MiB, keeps 1 MiB
    EXPECT_EQ(back, text);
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

// Kilobytes of huge pages the process holds, by /proc/self/smaps_rollup.
std::uint64_t HugePageKiB() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.rfind("AnonHugePages:", 0) == 0) return std::stoull(line.substr(14));
    }
    return 0;
}

bool HugePagesOffered() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(enabled, line) && line.find("[never]") == std::string::npos;
}
#endif

// A large buffer keeps what it holds as it grows within its room and beyond it, and as it
// gives back an unused tail; on Linux it stays one mapping all along, and its pages are huge
// where the kernel offers them, whatever the kernel's own placement of mappings.
TEST(Alloc, LargeBuffersGrowAndShrinkKeepingTheirBytes) {
    ReleaseSpareBuffers();
    constexpr std::uint64_t n = std::uint64_t{9} << 20, room = n + n / 16 + 64, kept = std::uint64_t{3} << 20;
    auto* p = static_cast<char*>(AllocateBytes(n));
    std::memset(p, 'a', n);
    p[n - 1] = 'z';
#ifdef __linux__
    EXPECT_TRUE(OneMapping(p, n));
    if (HugePagesOffered()) EXPECT_GE(HugePageKiB(), 2048u);
#endif
    p = static_cast<char*>(GrowBytes(p, n, room));
    p[room - 1] = 'y';
    p = static_cast<char*>(ShrinkBytes(p, room, kept));
    EXPECT_EQ(p[kept - 1], 'a');
    p = static_cast<char*>(GrowBytes(p, kept, 3 * n));
#ifdef __linux__
    EXPECT_TRUE(OneMapping(p, 3 * n));
#endif
    EXPECT_EQ(p[0], 'a');
    EXPECT_EQ(p[kept - 1], 'a');
    p[3 * n - 1] = 'x';
    FreeBytes(p, 3 * n);

    auto* small = static_cast<char*>(AllocateBytes(1000));
    std::memset(small, 's', 1000);
    auto* large = static_cast<char*>(GrowBytes(small, 1000, n));
    EXPECT_EQ(large[999], 's');
    large[n - 1] = 'l';
    FreeBytes(large, n);
    ReleaseSpareBuffers();
}

// Freed large buffers are kept warm for the next results, but never more than a bound, and
// all of them go back when asked (the program asks when it has been idle a while).
TEST(Alloc, SpareBuffersAreBoundedAndGoBack) {
    ReleaseSpareBuffers();
    constexpr std::uint64_t n = std::uint64_t{16} << 20;
    for (int i = 0; i < 20; ++i) {
        auto* p = static_cast<char*>(AllocateBytes(n + static_cast<std::uint64_t>(i) * 4096));
        std::memset(p, 'a', n);
        FreeBytes(p, n + static_cast<std::uint64_t>(i) * 4096);
        EXPECT_LE(SpareBufferBytes(), std::uint64_t{96} << 20);
    }
    EXPECT_GT(SpareBufferBytes(), 0u);
    EXPECT_TRUE(ReleaseSpareBuffers());
    EXPECT_EQ(SpareBufferBytes(), 0u);
}

#ifdef __linux__
// Whether every page of [p, p + n) is in memory.
bool Resident(const void* p, std::uint64_t n) {
    const auto page = static_cast<std::uintptr_t>(getpagesize());
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) / page * page;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + n;
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return false;
    return std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

// Huge pages need their mapping on a 2 MiB boundary, which kernels before 6.7 never give on
// their own and later ones give only to some lengths: the reservation aligns itself, from
// mappings the kernel places anywhere (these lengths are no multiples of 2 MiB).
TEST(Alloc, ReservationsAreAlignedForHugePagesWherePlaced) {
    const std::uint64_t huge = pages::HugePageBytes();
    if (huge == 0) GTEST_SKIP() << "no huge pages here";
    std::vector<std::pair<void*, std::uint64_t>> held;
    for (std::uint64_t n = huge + 4096; n < 8 * huge; n += 3 * 4096 + huge / 3 / 4096 * 4096) {
        void* p = pages::Reserve(n, huge);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % huge, 0u) << n;
        ASSERT_TRUE(pages::Commit(p, n));
        static_cast<char*>(p)[n - 1] = 1;
        EXPECT_TRUE(OneMapping(p, n));
        held.emplace_back(p, n);
    }
    for (const auto& [p, n] : held) pages::Release(p, n);
}

// What spare time makes ready is in memory before the request that needs it: the first click
// of a process pays no page faults for it.
TEST(Alloc, PreparedBuffersAreWarmForTheRequestsTheyWereMadeFor) {
    ReleaseSpareBuffers();
    constexpr std::uint64_t listing = std::uint64_t{30} << 20, bytes = std::uint64_t{10} << 20;
    const BufferWish wishes[] = {{listing + 4096, bytes}, {2 * bytes + 4096, 2 * bytes}};
    PrepareBuffers(wishes);
    int steps = 0;
    while (PrepareSomeBuffers()) ++steps;
    EXPECT_GT(steps, 4);  // a step at a time, not all at once
    auto* decoded = static_cast<char*>(AllocateBytes(listing));
    EXPECT_TRUE(Resident(decoded, bytes));
    auto* units = static_cast<char*>(AllocateBytes(2 * bytes));
    EXPECT_TRUE(Resident(units, 2 * bytes));
    FreeBytes(units, 2 * bytes);
    FreeBytes(decoded, listing);
    ReleaseSpareBuffers();
}
#endif

}  // namespace
}  // namespace marvek

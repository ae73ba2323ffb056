// Blocks of megabytes as the program's allocator hands them out (linux/alloc_interposer.cpp):
// each is one mapping that holds no more than was asked for, so that growing it remaps it
// instead of copying it, and no memory goes to what was never written.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "linux/alloc_failure.h"
#include "linux/alloc_interposer.h"

namespace {

struct Mapping {
    std::uintptr_t from = 0, to = 0;
};

// The mapping of the process that holds p.
Mapping MappingOf(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::uintptr_t from = std::stoull(line, nullptr, 16);
        const std::uintptr_t to = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
        if (from <= at && at < to) return {from, to};
    }
    return {};
}

// All of [p, p + n) in one mapping that ends within a page of it.
::testing::AssertionResult OneMappingOfItsSize(const void* p, std::size_t n) {
    const Mapping m = MappingOf(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const auto page = static_cast<std::uintptr_t>(getpagesize());
    if (begin + n > m.to) return ::testing::AssertionFailure() << "the block runs past its mapping";
    if (m.to - (begin + n) >= page) return ::testing::AssertionFailure() << (m.to - begin - n) << " bytes mapped past it";
    return ::testing::AssertionSuccess();
}

TEST(LargeBlocks, AreOneMappingOfTheirSizeAsTheyGrow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own blocks";
#endif
    mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the program does (qt/main.cpp)
    for (const std::size_t n : {std::size_t{2} << 20, (std::size_t{9} << 20) + 12345, (std::size_t{27} << 20) + 7}) {
        marvek::ReleaseKeptBlocks();  // fresh blocks
        auto* p = static_cast<char*>(std::malloc(n));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(OneMappingOfItsSize(p, n)) << n;
        std::memset(p, 'a', n);
        p[n - 1] = 'z';
        auto* q = static_cast<char*>(std::realloc(p, 3 * n));
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(OneMappingOfItsSize(q, 3 * n)) << n;
        EXPECT_EQ(q[0], 'a');
        EXPECT_EQ(q[n - 1], 'z');
        std::free(q);
        marvek::ReleaseKeptBlocks();

        auto* zeroed = static_cast<unsigned char*>(std::calloc(n, 1));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(OneMappingOfItsSize(zeroed, n)) << n;
        EXPECT_EQ(zeroed[0] | zeroed[n / 2] | zeroed[n - 1], 0);
        std::free(zeroed);
    }
}

// Whether every page of [p, p + n) is in memory.
bool Resident(const void* p, std::size_t n) {
    const auto page = static_cast<std::uintptr_t>(getpagesize());
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) / page * page;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + n;
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return false;
    return std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    }
    return 0;
}

// The next block of megabytes is a freed one that holds it, its pages in memory before it is
// written, whole or, when it is far larger, cut back to what is asked; a block growing to more
// than twice its size moves into it; a request larger than every kept block is a fresh one.
TEST(LargeBlocks, AFreedBlockIsTheNextOnesWarmMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own blocks";
#endif
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    marvek::ReleaseKeptBlocks();
    const std::size_t n = std::size_t{12} << 20;
    auto* p = static_cast<char*>(std::malloc(n));
    ASSERT_NE(p, nullptr);
    std::memset(p, 'a', n);
    ASSERT_TRUE(Resident(p, n));
    std::free(p);
    auto* whole = static_cast<char*>(std::malloc(n - (std::size_t{3} << 20)));
    EXPECT_EQ(whole, p);
    EXPECT_TRUE(Resident(whole, n));
    EXPECT_GE(malloc_usable_size(whole), n);
    std::free(whole);
    // A block grown to more than twice its size moves into it, what it held copied.
    auto* small = static_cast<char*>(std::malloc(std::size_t{1} << 20));
    std::memset(small, 's', std::size_t{1} << 20);
    auto* grown = static_cast<char*>(std::realloc(small, n - (std::size_t{4} << 20)));
    EXPECT_EQ(grown, p);
    EXPECT_TRUE(Resident(grown, n - (std::size_t{4} << 20)));
    EXPECT_EQ(grown[0], 's');
    EXPECT_EQ(grown[(std::size_t{1} << 20) - 1], 's');
    std::free(grown);
    auto* q = static_cast<char*>(std::malloc(n / 4 - 1));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(OneMappingOfItsSize(q, n / 4 - 1));
    EXPECT_TRUE(Resident(q, n / 4 - 1));
    std::free(q);
    auto* r = static_cast<char*>(std::malloc(2 * n));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(OneMappingOfItsSize(r, 2 * n));
    std::memset(r, 'b', 2 * n);
    std::free(r);
    marvek::ReleaseKeptBlocks();
}

// Kept blocks are memory nobody uses: under a limit of address space they go back before a
// request would be refused, so the request is met without touching the reserve.
TEST(LargeBlocks, KeptBlocksGoBackBeforeARequestIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own blocks";
#endif
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    marvek::ReleaseKeptBlocks();
    constexpr std::size_t kBlock = std::size_t{16} << 20;
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(std::malloc(kBlock));
    for (void* b : blocks) std::free(b);
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &was), 0);
    rlimit tight = was;
    tight.rlim_cur = AddressSpace() + (std::size_t{24} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    void* big = std::malloc(std::size_t{56} << 20);
    setrlimit(RLIMIT_AS, &was);
    EXPECT_NE(big, nullptr);
    EXPECT_FALSE(marvek::PendingRefusal().has_value());
    std::free(big);
    marvek::ReleaseKeptBlocks();
}

}  // namespace

// Blocks of megabytes as the program's allocator hands them out (linux/alloc_interposer.cpp):
// each is one mapping that holds no more than was asked for, so that growing it remaps it
// instead of copying it, and no memory goes to what was never written.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

        auto* zeroed = static_cast<unsigned char*>(std::calloc(n, 1));
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(OneMappingOfItsSize(zeroed, n)) << n;
        EXPECT_EQ(zeroed[0] | zeroed[n / 2] | zeroed[n - 1], 0);
        std::free(zeroed);
    }
}

}  // namespace

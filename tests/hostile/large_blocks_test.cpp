// The core's spare large buffers (core/alloc.h) are memory nobody uses: under a limit of
// address space they go back before any request would be refused, the program's own and the
// libraries' alike (linux/alloc_interposer.h), so the request is met without touching the
// reserve and no error box comes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/alloc.h"
#include "linux/alloc_failure.h"

namespace {

std::uint64_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    }
    return 0;
}

constexpr std::uint64_t kBuffer = std::uint64_t{16} << 20;

// Four conversions' worth of warm buffers, then a limit that leaves room for a request only if
// they go back.
class SpareBuffersUnderALimit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getrlimit(RLIMIT_AS, &was_), 0);
        marvek::ReleaseSpareBuffers();
        void* held[4];
        for (void*& p : held) {
            p = marvek::AllocateBytes(kBuffer);
            std::memset(p, 'a', kBuffer);
        }
        for (void* p : held) marvek::FreeBytes(p, kBuffer);
        ASSERT_GE(marvek::SpareBufferBytes(), 2 * kBuffer);
        rlimit tight = was_;
        tight.rlim_cur = AddressSpace() + (std::uint64_t{24} << 20);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_AS, &was_);
        marvek::ReleaseSpareBuffers();
    }
    rlimit was_{};
};

TEST_F(SpareBuffersUnderALimit, GoBackBeforeALibrarysRequestIsRefused) {
    void* big = std::malloc(std::size_t{56} << 20);
    setrlimit(RLIMIT_AS, &was_);
    EXPECT_NE(big, nullptr);
    EXPECT_FALSE(marvek::PendingRefusal().has_value());
    std::free(big);
}

TEST_F(SpareBuffersUnderALimit, GoBackBeforeTheCoresOwnRequestIsRefused) {
    void* big = marvek::AllocateBytes(std::uint64_t{56} << 20);
    setrlimit(RLIMIT_AS, &was_);
    EXPECT_NE(big, nullptr);
    EXPECT_FALSE(marvek::PendingRefusal().has_value());
    marvek::FreeBytes(big, std::uint64_t{56} << 20);
}

}  // namespace

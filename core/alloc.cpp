#include "core/alloc.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace marvek {
namespace {
AllocFailureHandler g_handler = nullptr;
std::int64_t g_failAfter = 0;

[[noreturn]] void Fail(std::uint64_t n) {
    if (g_handler) g_handler(static_cast<std::int64_t>(n));
    throw std::bad_alloc();
}

void* AllocateHuge(std::uint64_t n) {
    constexpr std::uint64_t kPage = kHugeBytes;
    const std::uint64_t rounded = (n + kPage - 1) / kPage * kPage;
    void* p = nullptr;
    if (posix_memalign(&p, kPage, rounded) != 0) return nullptr;
    // Only a hint: where the kernel grants no huge pages, 4 KiB pages serve.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}
}  // namespace

void SetAllocFailureHandler(AllocFailureHandler handler) noexcept { g_handler = handler; }
void FailAllocationAfter(std::int64_t n) noexcept { g_failAfter = n; }

void* AllocateBytes(std::uint64_t n) {
    if (g_failAfter > 0 && --g_failAfter == 0) Fail(n);
    if (n > kMaxTextBytes) Fail(n);
    void* p = n >= kHugeBytes ? AllocateHuge(n) : std::malloc(n ? n : 1);
    if (!p) Fail(n);
    return p;
}

void* ShrinkBytes(void* p, std::uint64_t oldSize, std::uint64_t newSize) noexcept {
    constexpr std::uint64_t kWorthIt = std::uint64_t{1} << 20;
    if (!p || oldSize < newSize + kWorthIt) return p;
    void* q = std::realloc(p, newSize ? newSize : 1);  // glibc shrinks in place
    return q ? q : p;
}

void FreeBytes(void* p, std::uint64_t) noexcept { std::free(p); }

}  // namespace marvek

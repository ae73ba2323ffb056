#include "tests/support/fail_allocation.h"

#include "core/alloc.h"

namespace marvek {
namespace {
std::int64_t g_failAfter = 0;

// Counts down on each request; the one that reaches zero is refused, as the system would.
bool Refused() noexcept { return g_failAfter > 0 && --g_failAfter == 0; }

void* Allocate(std::uint64_t n) noexcept { return Refused() ? nullptr : SystemAllocMethods().allocate(n); }
void* Grow(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept {
    return Refused() ? nullptr : SystemAllocMethods().grow(p, oldSize, n);
}

void* Shrink(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept { return SystemAllocMethods().shrink(p, oldSize, n); }
void Release(void* p, std::uint64_t n) noexcept { SystemAllocMethods().release(p, n); }

constexpr AllocMethods kCounting{Allocate, Grow, Shrink, Release};
}  // namespace

void FailAllocationAfter(std::int64_t n) noexcept {
    g_failAfter = n;
    SetAllocMethods(n > 0 ? &kCounting : nullptr);
}

}  // namespace marvek

/*
 * Refuses allocator requests by size, from any thread. While either threshold is set, Install puts
 * kRefusing in front of the system allocator, and each malloc, calloc, realloc and memalign
 * request is checked. g_refuseFrom refuses every request at or above it; g_failAtLeast refuses the
 * first such request and then clears itself. With both at zero, the table is removed.
 */
#include "tests/support/refuse_requests.h"

#include <atomic>

#include "linux/alloc_interposer.h"

namespace marvek::testing {
namespace {
std::atomic<std::size_t> g_failAtLeast{0};
std::atomic<std::size_t> g_refuseFrom{0};

bool Refused(std::size_t n) noexcept {
    const std::size_t from = g_refuseFrom.load(std::memory_order_relaxed);
    if (from != 0 && n >= from) return true;
    std::size_t armed = g_failAtLeast.load(std::memory_order_relaxed);
    // The exchange lets only one thread claim the one-shot refusal; a thread that loses finds
    // armed changed and is served.
    return armed != 0 && n >= armed && g_failAtLeast.compare_exchange_strong(armed, 0);
}

// An overflowing count × size becomes SIZE_MAX, so any armed threshold refuses it.
std::size_t Product(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    return __builtin_mul_overflow(count, size, &n) ? SIZE_MAX : n;
}

void* Malloc(std::size_t n) noexcept { return Refused(n) ? nullptr : SystemAllocator().malloc(n); }
void* Calloc(std::size_t count, std::size_t size) noexcept {
    return Refused(Product(count, size)) ? nullptr : SystemAllocator().calloc(count, size);
}
void* Realloc(void* p, std::size_t n) noexcept { return Refused(n) ? nullptr : SystemAllocator().realloc(p, n); }
void* Memalign(std::size_t align, std::size_t n) noexcept {
    return Refused(n) ? nullptr : SystemAllocator().memalign(align, n);
}

constexpr UnderlyingAllocator kRefusing{Malloc, Calloc, Realloc, Memalign};

void Install() noexcept {
    const bool armed = g_failAtLeast.load() != 0 || g_refuseFrom.load() != 0;
    SetUnderlyingAllocator(armed ? &kRefusing : nullptr);
}
}  // namespace

void FailNextRequest(std::size_t atLeast) noexcept {
    g_failAtLeast.store(atLeast);
    Install();
}

void RefuseRequestsFrom(std::size_t atLeast) noexcept {
    g_refuseFrom.store(atLeast);
    Install();
}

}  // namespace marvek::testing

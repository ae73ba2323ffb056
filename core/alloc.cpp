#include "core/alloc.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#else
#include "core/pages.h"
#endif

#include <cstdlib>
#include <cstring>
#include <new>

namespace marvek {
namespace {
AllocFailureHandler g_handler = nullptr;
AllocCheckpoint g_checkpoint = nullptr;
std::int64_t g_failAfter = 0;

[[noreturn]] void Fail(std::uint64_t n) {
    if (g_handler) g_handler(static_cast<std::int64_t>(n));
    throw std::bad_alloc();
}

#ifndef _WIN32
// Large buffers are advised to use huge pages: where the memory is fresh, one first-touch
// fault then serves 2 MiB instead of 4 KiB (a fresh 4 KiB page costs about 11 µs on these
// machines). Below its mmap threshold (at most 32 MiB) glibc's malloc reuses freed blocks,
// so a block from malloc may be warm already; only its 2 MiB-aligned interior can use huge
// pages. From 32 MiB on, glibc maps every block fresh: the block is then 2 MiB-aligned so
// that all of it can use huge pages.
constexpr std::uint64_t kAlwaysFreshBytes = std::uint64_t{32} << 20;

void* AllocateLarge(std::uint64_t n) {
    void* p = nullptr;
    if (n >= kAlwaysFreshBytes) {
        const std::uint64_t rounded = (n + kHugeBytes - 1) / kHugeBytes * kHugeBytes;
        if (posix_memalign(&p, kHugeBytes, rounded) != 0) return nullptr;
        n = rounded;
    } else {
        p = std::malloc(n);
    }
    if (p) AdviseHugePages(p, n);
    return p;
}
#else
// Windows has no hint for huge pages (its large pages need the lock-pages privilege and are
// committed whole up front), and its realloc copies a large block to grow it: the first
// keystroke into a listing of tens of megabytes would copy all of it. A large block is
// therefore address space reserved for twice its size, committed as far as it is used, and it
// grows in place within that. A header before the bytes tells such a block from malloc's.
constexpr std::uint64_t kLargeMagic = 0x4D61727665B10C4Bu;
constexpr std::uint64_t kGranularity = std::uint64_t{64} << 10;  // of reservations
constexpr std::uint64_t kPage = std::uint64_t{4} << 10;

struct LargeHeader {
    std::uint64_t magic;
    const void* self;
    std::uint64_t reserved;   // bytes from the header on
    std::uint64_t committed;  // bytes from the header on
};
constexpr std::uint64_t kHeaderBytes = 64;  // the bytes stay 64-byte aligned
static_assert(sizeof(LargeHeader) <= kHeaderBytes);

std::uint64_t RoundUp(std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit * unit; }

LargeHeader* LargeOf(void* p) {
    // A block of malloc's at this offset has heap memory before it, which is readable.
    if (reinterpret_cast<std::uintptr_t>(p) % kGranularity != kHeaderBytes) return nullptr;
    auto* h = reinterpret_cast<LargeHeader*>(static_cast<char*>(p) - kHeaderBytes);
    return h->magic == kLargeMagic && h->self == h ? h : nullptr;
}

void* AllocateLarge(std::uint64_t n) {
    const std::uint64_t reserved = RoundUp(kHeaderBytes + 2 * n, kGranularity);
    const std::uint64_t committed = RoundUp(kHeaderBytes + n, kPage);
    void* base = pages::Reserve(reserved);
    if (!base) return nullptr;
    if (!pages::Commit(base, committed)) {
        pages::Release(base);
        return nullptr;
    }
    auto* h = static_cast<LargeHeader*>(base);
    *h = {kLargeMagic, h, reserved, committed};
    return static_cast<char*>(base) + kHeaderBytes;
}

// Grows a large block in place if its reservation holds n bytes; false if it does not.
bool GrowLarge(LargeHeader* h, std::uint64_t n) {
    const std::uint64_t want = RoundUp(kHeaderBytes + n, kPage);
    if (want > h->reserved) return false;
    if (want > h->committed) {
        if (!pages::Commit(reinterpret_cast<char*>(h) + h->committed, want - h->committed)) Fail(n);
        h->committed = want;
    }
    return true;
}
#endif
}  // namespace

#ifndef _WIN32
void AdviseHugePages(const void* p, std::uint64_t n) noexcept {
    // Every page of the block, though only its 2 MiB-aligned interior can use huge pages:
    // advice on part of a mapping splits it, and a split mapping is one that mremap cannot
    // grow. glibc's realloc then copies the whole block into fresh 4 KiB pages, which for a
    // listing of tens of megabytes is the first keystroke's 0.1 s.
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = begin / page * page;
    const std::uintptr_t last = (begin + n + page - 1) / page * page;
    // Only a hint: where the kernel grants no huge pages, 4 KiB pages serve.
    if (n >= kHugeBytes) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
#else
void AdviseHugePages(const void*, std::uint64_t) noexcept {}
#endif

void SetAllocFailureHandler(AllocFailureHandler handler) noexcept { g_handler = handler; }
void SetAllocCheckpoint(AllocCheckpoint checkpoint) noexcept { g_checkpoint = checkpoint; }
// Declared for the tests alone, in tests/support/fail_allocation.h.
void FailAllocationAfter(std::int64_t n) noexcept { g_failAfter = n; }

void* AllocateBytes(std::uint64_t n) {
    if (g_checkpoint) g_checkpoint();
    if (g_failAfter > 0 && --g_failAfter == 0) Fail(n);
    if (n > kMaxTextBytes) Fail(n);
    void* p = n >= kHugeBytes ? AllocateLarge(n) : std::malloc(n ? n : 1);
    if (!p) Fail(n);
    return p;
}

void* ShrinkBytes(void* p, std::uint64_t oldSize, std::uint64_t newSize) noexcept {
    constexpr std::uint64_t kWorthIt = std::uint64_t{1} << 20;
    if (!p || oldSize < newSize + kWorthIt) return p;
#ifdef _WIN32
    if (LargeHeader* h = LargeOf(p)) {
        const std::uint64_t keep = RoundUp(kHeaderBytes + newSize, kPage);
        if (keep < h->committed && pages::Decommit(reinterpret_cast<char*>(h) + keep, h->committed - keep))
            h->committed = keep;
        return p;
    }
#endif
    void* q = std::realloc(p, newSize ? newSize : 1);  // glibc shrinks in place
    return q ? q : p;
}

void* GrowBytes(void* p, std::uint64_t oldSize, std::uint64_t n) {
    if (!p) return AllocateBytes(n);
    if (n <= oldSize) return p;
    if (g_checkpoint) g_checkpoint();
    if (g_failAfter > 0 && --g_failAfter == 0) Fail(n);
    if (n > kMaxTextBytes) Fail(n);
#ifdef _WIN32
    LargeHeader* h = LargeOf(p);
    if (h && GrowLarge(h, n)) return p;
    if (h || n >= kHugeBytes) {
        void* q = AllocateLarge(n);
        if (!q) Fail(n);
        std::memcpy(q, p, oldSize);
        FreeBytes(p, oldSize);
        return q;
    }
#endif
    void* q = std::realloc(p, n);
    if (!q) Fail(n);
    if (n >= kHugeBytes) AdviseHugePages(q, n);
    return q;
}

void FreeBytes(void* p, std::uint64_t) noexcept {
#ifdef _WIN32
    if (LargeHeader* h = LargeOf(p)) {
        pages::Release(h);
        return;
    }
#endif
    std::free(p);
}

}  // namespace marvek

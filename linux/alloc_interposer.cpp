#include "linux/alloc_interposer.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "linux/alloc_failure.h"

// The allocator underneath: glibc's own, under the names it exports for wrappers like this
// one. Under AddressSanitizer it is the sanitizer's, whose free() takes every block back and
// which checks and leak-tracks them; glibc's blocks would reach it as foreign pointers.
// The wrappers run before the sanitizer has set itself up (it allocates while it does), so
// their fast path must not be instrumented.
#if defined(__SANITIZE_ADDRESS__)
#define MARVEK_REAL_ALLOC(name) __interceptor_##name
#define MARVEK_ALLOC_WRAPPER __attribute__((no_sanitize("address")))
#else
#define MARVEK_REAL_ALLOC(name) __libc_##name
#define MARVEK_ALLOC_WRAPPER
#endif
extern "C" {
void* MARVEK_REAL_ALLOC(malloc)(std::size_t n);
void* MARVEK_REAL_ALLOC(calloc)(std::size_t count, std::size_t size);
void* MARVEK_REAL_ALLOC(realloc)(void* p, std::size_t n);
void* MARVEK_REAL_ALLOC(memalign)(std::size_t align, std::size_t n);
void MARVEK_REAL_ALLOC(free)(void* p);
}

namespace marvek {
namespace {

std::atomic<std::size_t> g_failAtLeast{0};
std::atomic<std::size_t> g_refuseFrom{0};

// One request as the caller made it, so that it can be made again.
struct Request {
    enum Kind { Malloc, Calloc, Realloc, Aligned } kind;
    std::size_t bytes;  // the total, as reported
    std::size_t count = 0;
    std::size_t size = 0;
    void* old = nullptr;
    std::size_t align = 0;
};

MARVEK_ALLOC_WRAPPER bool ArmedFor(std::size_t n) noexcept {
    std::size_t armed = g_failAtLeast.load(std::memory_order_relaxed);
    return armed != 0 && n >= armed && g_failAtLeast.compare_exchange_strong(armed, 0);
}

MARVEK_ALLOC_WRAPPER bool Refusing(std::size_t n) noexcept {
    const std::size_t from = g_refuseFrom.load(std::memory_order_relaxed);
    return from != 0 && n >= from;
}

// Blocks of megabytes in huge pages. On these machines the first touch of a fresh 4 KiB page
// costs about 20 µs, so a vector or a string of megabytes filled page by page costs more than
// the work that fills it, where a fresh 2 MiB page costs a fraction of a millisecond. A huge
// page needs 2 MiB of the mapping aligned: a request from 2 MiB on is first mapped as a whole
// number of 2 MiB, which the kernel places on a 2 MiB boundary, advised, and then cut back to
// its size in place, so that its last, partial 2 MiB keep small pages and take no more memory
// than is written. The block stays one mapping, which realloc can grow by remapping it. The
// sanitizer's allocator keeps its own blocks.
#if !defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kHugeBytes = std::size_t{2} << 20;
// What glibc adds to a request it maps: the chunk's header, and its size rounded up.
constexpr std::size_t kMappedOverhead = 24;
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

MARVEK_ALLOC_WRAPPER std::size_t InHugePages(std::size_t n) noexcept {
    if (n < kHugeBytes || n > SIZE_MAX / 2) return n;
    return (n + kMappedOverhead + kHugeBytes - 1) / kHugeBytes * kHugeBytes - kMappedOverhead;
}

// p holds `mapped` bytes, n of them asked for. `written`: glibc wrote the block's header, or
// copied the old block, before the advice could come, so its first 2 MiB hold small pages
// already; they are collapsed into a huge page now, as the rest become one at first touch.
MARVEK_ALLOC_WRAPPER void* InHugePagesCut(void* p, std::size_t mapped, std::size_t n, bool written) noexcept {
    if (!p || mapped < kHugeBytes) return p;
    const auto page = static_cast<std::uintptr_t>(getpagesize());
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + mapped + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    if (written && begin % kHugeBytes == 0) madvise(reinterpret_cast<void*>(begin), kHugeBytes, MADV_COLLAPSE);
    if (mapped == n) return p;
    void* cut = MARVEK_REAL_ALLOC(realloc)(p, n);  // shrinks in place
    return cut ? cut : p;
}
#else
std::size_t InHugePages(std::size_t n) noexcept { return n; }
void* InHugePagesCut(void* p, std::size_t, std::size_t, bool) noexcept { return p; }
#endif

// Freed blocks of megabytes are kept for a while and handed out again. Texts of megabytes come
// and go in step with the buttons (the listing, its bytes, a decoded text), and memory given
// back to the system comes back cold: zeroed by the kernel at best, and on a virtual machine
// that hands freed memory back to its host, faulted in from there at over a millisecond per
// megabyte, more than the work that fills it. Kept memory is warm. A kept block unused for a
// few seconds goes back at the next large request or free, or when the program is idle
// (ReleaseKeptBlocks); a request the system refuses gives them all back first.
#if !defined(__SANITIZE_ADDRESS__)
constexpr int kKeptBlocks = 8;
constexpr std::size_t kKeptBytesAtMost = std::size_t{64} << 20;
constexpr long kKeptSeconds = 10;

struct Kept {
    void* block;
    std::size_t bytes;
    long since;  // seconds on the monotonic clock
};
pthread_mutex_t g_keptLock = PTHREAD_MUTEX_INITIALIZER;
Kept g_kept[kKeptBlocks];
int g_keptCount = 0;
std::size_t g_keptBytes = 0;

MARVEK_ALLOC_WRAPPER long Now() noexcept {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return t.tv_sec;
}

// Under the lock: takes entry i out, giving its block.
MARVEK_ALLOC_WRAPPER void* TakeKept(int i) noexcept {
    void* block = g_kept[i].block;
    g_keptBytes -= g_kept[i].bytes;
    g_kept[i] = g_kept[--g_keptCount];
    return block;
}

// Under the lock: the blocks that are to go back, gathered so that they are freed after it.
MARVEK_ALLOC_WRAPPER int TakeStale(void** out, long now, bool all) noexcept {
    int n = 0;
    for (int i = 0; i < g_keptCount;) {
        if (all || now - g_kept[i].since >= kKeptSeconds) {
            out[n++] = TakeKept(i);
        } else {
            ++i;
        }
    }
    return n;
}

MARVEK_ALLOC_WRAPPER void FreeAll(void** blocks, int n) noexcept {
    for (int i = 0; i < n; ++i) MARVEK_REAL_ALLOC(free)(blocks[i]);
}

// Keeps a freed block of megabytes; false if it is not one.
MARVEK_ALLOC_WRAPPER bool Keep(void* p) noexcept {
    const std::size_t bytes = malloc_usable_size(p);
    if (bytes < kHugeBytes || bytes > kKeptBytesAtMost) return false;
    void* release[kKeptBlocks + 1];
    const long now = Now();
    pthread_mutex_lock(&g_keptLock);
    int n = TakeStale(release, now, false);
    // The oldest make room.
    while (g_keptCount == kKeptBlocks || g_keptBytes + bytes > kKeptBytesAtMost) {
        int oldest = 0;
        for (int i = 1; i < g_keptCount; ++i) {
            if (g_kept[i].since < g_kept[oldest].since) oldest = i;
        }
        release[n++] = TakeKept(oldest);
    }
    g_kept[g_keptCount++] = {p, bytes, now};
    g_keptBytes += bytes;
    pthread_mutex_unlock(&g_keptLock);
    FreeAll(release, n);
    return true;
}

// Which of two kept blocks that hold a request of n bytes, of b and c bytes, serves it better:
// the most warm pages without cutting (up to four times n, the largest), then the least cut.
MARVEK_ALLOC_WRAPPER bool Better(std::size_t b, std::size_t c, std::size_t n) noexcept {
    const auto rank = [n](std::size_t x) { return x / 4 <= n ? 0 : 1; };
    if (rank(b) != rank(c)) return rank(b) < rank(c);
    return rank(b) == 1 ? b < c : b > c;
}

// A kept block for a request of n bytes, one that holds them, taken out of the kept ones; null
// if there is none.
MARVEK_ALLOC_WRAPPER void* Reuse(std::size_t n, std::size_t& has) noexcept {
    void* release[kKeptBlocks];
    pthread_mutex_lock(&g_keptLock);
    const int stale = TakeStale(release, Now(), false);
    int best = -1;
    for (int i = 0; i < g_keptCount; ++i) {
        const std::size_t b = g_kept[i].bytes;
        if (b < n) continue;
        if (best < 0 || Better(b, g_kept[best].bytes, n)) best = i;
    }
    void* block = nullptr;
    if (best >= 0) {
        has = g_kept[best].bytes;
        block = TakeKept(best);
    }
    pthread_mutex_unlock(&g_keptLock);
    FreeAll(release, stale);
    return block;
}

// Gives every kept block back; whether there were any.
MARVEK_ALLOC_WRAPPER bool ReleaseAllKept() noexcept {
    void* release[kKeptBlocks];
    pthread_mutex_lock(&g_keptLock);
    const int n = TakeStale(release, 0, true);
    pthread_mutex_unlock(&g_keptLock);
    FreeAll(release, n);
    return n > 0;
}
#endif

MARVEK_ALLOC_WRAPPER void* AttemptOf(const Request& r, std::size_t n) noexcept {
    switch (r.kind) {
    case Request::Malloc:
        return InHugePagesCut(MARVEK_REAL_ALLOC(malloc)(n), n, r.bytes, true);
    case Request::Calloc:
        if (n == r.bytes) return MARVEK_REAL_ALLOC(calloc)(r.count, r.size);
        return InHugePagesCut(MARVEK_REAL_ALLOC(calloc)(1, n), n, r.bytes, true);
    case Request::Realloc: {
        void* p = MARVEK_REAL_ALLOC(realloc)(r.old, n);
        return InHugePagesCut(p, n, r.bytes, p != r.old);
    }
    case Request::Aligned:
        return MARVEK_REAL_ALLOC(memalign)(r.align, r.bytes);
    }
    return nullptr;
}

// Where the room for huge pages is refused, the request as made may still be met.
MARVEK_ALLOC_WRAPPER void* AttemptOnce(const Request& r) noexcept {
    const std::size_t n = InHugePages(r.bytes);
    void* p = AttemptOf(r, n);
    return p || n == r.bytes ? p : AttemptOf(r, r.bytes);
}

// A new block of megabytes is a kept one that holds it, where there is one. None is grown for
// it: a request larger than any kept block is most often a bound that is cut back once
// written (the decoder's bytes), and cutting a grown block would give its warm pages back.
#if !defined(__SANITIZE_ADDRESS__)
// A kept block of has bytes for a request of n: up to a few times the request it is handed
// out whole, since a text often grows into its warm pages soon (按钮1's listing is thrice its
// bytes); a larger one is cut back in place.
MARVEK_ALLOC_WRAPPER void* Fitted(void* block, std::size_t has, std::size_t n) noexcept {
    if (has / 4 <= n) return block;
    void* cut = MARVEK_REAL_ALLOC(realloc)(block, n);
    return cut ? cut : block;
}

MARVEK_ALLOC_WRAPPER void* FromKept(const Request& r) noexcept {
    if (r.bytes < kHugeBytes || (r.kind != Request::Malloc && !(r.kind == Request::Realloc && !r.old))) return nullptr;
    std::size_t has = 0;
    void* block = Reuse(r.bytes, has);
    return block ? Fitted(block, has, r.bytes) : nullptr;
}

// A block that is to grow to more than twice its size moves into a kept block that holds the
// request: copying what it holds costs less than the fresh pages growing in place would take.
MARVEK_ALLOC_WRAPPER void* IntoKept(const Request& r) noexcept {
    if (r.kind != Request::Realloc || !r.old || r.bytes < kHugeBytes) return nullptr;
    const std::size_t had = malloc_usable_size(r.old);
    if (r.bytes / 2 < had) return nullptr;
    std::size_t has = 0;
    void* block = Reuse(r.bytes, has);
    if (!block) return nullptr;
    block = Fitted(block, has, r.bytes);
    std::memcpy(block, r.old, had);
    free(r.old);
    return block;
}

#else
bool Keep(void*) noexcept { return false; }
void* FromKept(const Request&) noexcept { return nullptr; }
void* IntoKept(const Request&) noexcept { return nullptr; }
bool ReleaseAllKept() noexcept { return false; }
#endif

MARVEK_ALLOC_WRAPPER void* Attempt(const Request& r) noexcept {
    if (void* p = FromKept(r)) return p;
    if (void* p = IntoKept(r)) return p;
    if (void* p = AttemptOnce(r)) return p;
    // Kept blocks are memory the program does not use: they go back before anything is refused.
    return ReleaseAllKept() ? AttemptOnce(r) : nullptr;
}

// The system refused the request. The first refusal is met after all, from the reserve.
[[gnu::noinline]] void* AfterRefusal(const Request& r) noexcept {
    if (RecordRefusal(r.bytes) && !Refusing(r.bytes)) {
        if (void* p = Attempt(r)) {
            RefusalMet();
            return p;
        }
    }
    ReportRefusalAtOnce(r.bytes);
}

MARVEK_ALLOC_WRAPPER void* Obtain(const Request& r) noexcept {
    if (!ArmedFor(r.bytes) && !Refusing(r.bytes)) {
        if (void* p = Attempt(r)) return p;
    }
    return AfterRefusal(r);
}

// A product too large for size_t is refused like any request too large.
MARVEK_ALLOC_WRAPPER std::size_t Product(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    return __builtin_mul_overflow(count, size, &n) ? SIZE_MAX : n;
}

MARVEK_ALLOC_WRAPPER void* PageAligned(std::size_t n) noexcept {
    const std::size_t page = static_cast<std::size_t>(getpagesize());
    return Obtain({Request::Aligned, n, 0, 0, nullptr, page});
}

}  // namespace

void ReleaseKeptBlocks() noexcept { ReleaseAllKept(); }

namespace testing {
void FailNextRequest(std::size_t atLeast) noexcept { g_failAtLeast.store(atLeast); }
void RefuseRequestsFrom(std::size_t atLeast) noexcept { g_refuseFrom.store(atLeast); }
}  // namespace testing

}  // namespace marvek

using marvek::Request;

extern "C" {

MARVEK_ALLOC_WRAPPER void* malloc(std::size_t n) noexcept { return marvek::Obtain({Request::Malloc, n}); }

MARVEK_ALLOC_WRAPPER void free(void* p) noexcept {
    if (p && !marvek::Keep(p)) MARVEK_REAL_ALLOC(free)(p);
}

MARVEK_ALLOC_WRAPPER void* calloc(std::size_t count, std::size_t size) noexcept {
    return marvek::Obtain({Request::Calloc, marvek::Product(count, size), count, size});
}

MARVEK_ALLOC_WRAPPER void* realloc(void* old, std::size_t n) noexcept {
    // realloc(p, 0) frees p and may rightly give no block back.
    if (n == 0) return MARVEK_REAL_ALLOC(realloc)(old, 0);
    return marvek::Obtain({Request::Realloc, n, 0, 0, old});
}

MARVEK_ALLOC_WRAPPER void* reallocarray(void* old, std::size_t count, std::size_t size) noexcept {
    return realloc(old, marvek::Product(count, size));
}

MARVEK_ALLOC_WRAPPER void* memalign(std::size_t align, std::size_t n) noexcept {
    return marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
}

MARVEK_ALLOC_WRAPPER void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
    return marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
}

MARVEK_ALLOC_WRAPPER int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    *out = marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
    return 0;
}

MARVEK_ALLOC_WRAPPER void* valloc(std::size_t n) noexcept { return marvek::PageAligned(n); }

// Whole pages, at least one; a size with no whole number of pages left is refused.
MARVEK_ALLOC_WRAPPER void* pvalloc(std::size_t n) noexcept {
    const std::size_t page = static_cast<std::size_t>(getpagesize());
    const std::size_t pages = n == 0 ? 1 : n / page + (n % page != 0);
    return marvek::PageAligned(marvek::Product(pages, page));
}

}  // extern "C"

// operator new takes the same path: it is never refused, so it never throws.
void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

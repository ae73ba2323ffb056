#include "linux/alloc_interposer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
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
MARVEK_ALLOC_WRAPPER void* Attempt(const Request& r) noexcept {
    const std::size_t n = InHugePages(r.bytes);
    void* p = AttemptOf(r, n);
    return p || n == r.bytes ? p : AttemptOf(r, r.bytes);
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

namespace testing {
void FailNextRequest(std::size_t atLeast) noexcept { g_failAtLeast.store(atLeast); }
void RefuseRequestsFrom(std::size_t atLeast) noexcept { g_refuseFrom.store(atLeast); }
}  // namespace testing

}  // namespace marvek

using marvek::Request;

extern "C" {

MARVEK_ALLOC_WRAPPER void* malloc(std::size_t n) noexcept { return marvek::Obtain({Request::Malloc, n}); }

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

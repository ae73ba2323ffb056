#include "linux/alloc_interposer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/alloc.h"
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
void* MARVEK_REAL_ALLOC(malloc)(std::size_t n) noexcept;
void* MARVEK_REAL_ALLOC(calloc)(std::size_t count, std::size_t size) noexcept;
void* MARVEK_REAL_ALLOC(realloc)(void* p, std::size_t n) noexcept;
void* MARVEK_REAL_ALLOC(memalign)(std::size_t align, std::size_t n) noexcept;
void MARVEK_REAL_ALLOC(free)(void* p) noexcept;
}

namespace marvek {
namespace {

constexpr UnderlyingAllocator kSystem{MARVEK_REAL_ALLOC(malloc), MARVEK_REAL_ALLOC(calloc),
                                      MARVEK_REAL_ALLOC(realloc), MARVEK_REAL_ALLOC(memalign)};
// Read with the compiler's atomic built-ins, not std::atomic: the wrappers run before the
// sanitizer is set up, where a call into instrumented library code would touch its shadow.
const UnderlyingAllocator* g_allocator = &kSystem;

// One request as the caller made it, so that it can be made again.
struct Request {
    enum Kind { Malloc, Calloc, Realloc, Aligned } kind;
    std::size_t bytes;  // the total, as reported
    std::size_t count = 0;
    std::size_t size = 0;
    void* old = nullptr;
    std::size_t align = 0;
};

MARVEK_ALLOC_WRAPPER void* Attempt(const Request& r) noexcept {
    const UnderlyingAllocator& a = *__atomic_load_n(&g_allocator, __ATOMIC_RELAXED);
    switch (r.kind) {
    case Request::Malloc: return a.malloc(r.bytes);
    case Request::Calloc: return a.calloc(r.count, r.size);
    case Request::Realloc: return a.realloc(r.old, r.bytes);
    case Request::Aligned: return a.memalign(r.align, r.bytes);
    }
    return nullptr;
}

// The system refused the request: the core's spare buffers go back and it is made again; the
// first refusal left is met from the reserve, any other ends in the box at once.
[[gnu::noinline]] void* AfterRefusal(const Request& r) noexcept {
    if (ReleaseSpareBuffers()) {
        if (void* p = Attempt(r)) return p;
    }
    if (RecordRefusal(r.bytes)) {
        if (void* p = Attempt(r)) {
            RefusalMet();
            return p;
        }
    }
    ReportRefusalAtOnce(r.bytes);
}

MARVEK_ALLOC_WRAPPER void* Obtain(const Request& r) noexcept {
    if (void* p = Attempt(r)) return p;
    return AfterRefusal(r);
}

// A product too large for size_t is refused like any request too large.
MARVEK_ALLOC_WRAPPER std::size_t Product(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    return __builtin_mul_overflow(count, size, &n) ? SIZE_MAX : n;
}

MARVEK_ALLOC_WRAPPER void* Aligned(std::size_t align, std::size_t n) noexcept {
    return Obtain({Request::Aligned, n, 0, 0, nullptr, align});
}

}  // namespace

const UnderlyingAllocator& SystemAllocator() noexcept { return kSystem; }
void SetUnderlyingAllocator(const UnderlyingAllocator* allocator) noexcept {
    __atomic_store_n(&g_allocator, allocator ? allocator : &kSystem, __ATOMIC_RELEASE);
}

}  // namespace marvek

using marvek::Request;

extern "C" {

// What the build asks the linker for, so that these replacements are always linked in.
extern const char marvek_allocator_replaced;
const char marvek_allocator_replaced = 1;

MARVEK_ALLOC_WRAPPER void* malloc(std::size_t n) noexcept { return marvek::Obtain({Request::Malloc, n}); }

MARVEK_ALLOC_WRAPPER void free(void* p) noexcept { MARVEK_REAL_ALLOC(free)(p); }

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

MARVEK_ALLOC_WRAPPER void* memalign(std::size_t align, std::size_t n) noexcept { return marvek::Aligned(align, n); }
MARVEK_ALLOC_WRAPPER void* aligned_alloc(std::size_t align, std::size_t n) noexcept { return marvek::Aligned(align, n); }

MARVEK_ALLOC_WRAPPER int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    *out = marvek::Aligned(align, n);
    return 0;
}

MARVEK_ALLOC_WRAPPER void* valloc(std::size_t n) noexcept { return marvek::Aligned(static_cast<std::size_t>(getpagesize()), n); }

// Whole pages, at least one; a size with no whole number of pages left is refused.
MARVEK_ALLOC_WRAPPER void* pvalloc(std::size_t n) noexcept {
    const std::size_t page = static_cast<std::size_t>(getpagesize());
    const std::size_t pages = n == 0 ? 1 : n / page + (n % page != 0);
    return marvek::Aligned(page, marvek::Product(pages, page));
}

}  // extern "C"

// operator new takes the same path: it is never refused, so it never throws.
void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return memalign(static_cast<std::size_t>(a), n ? n : 1); }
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

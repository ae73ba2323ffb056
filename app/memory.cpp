#include "app/memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/shell.h"

// The allocator underneath: glibc's own, under the names it exports for wrappers like this
// one. Under AddressSanitizer it is the sanitizer's, whose free() takes every block back and
// which checks and leak-tracks them; glibc's blocks would reach it as foreign pointers.
// The wrappers run before the sanitizer has set itself up (it allocates while it does), so
// they must not be instrumented themselves.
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
}

namespace marvek {
namespace {
std::atomic<std::size_t> g_failAtLeast{0};

MARVEK_ALLOC_WRAPPER bool ArmedFor(std::size_t n) noexcept {
    std::size_t armed = g_failAtLeast.load(std::memory_order_relaxed);
    return armed != 0 && n >= armed && g_failAtLeast.compare_exchange_strong(armed, 0);
}

std::int64_t Clamp(std::size_t n) noexcept {
    return n > static_cast<std::size_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(n);
}

void* Refused(std::size_t n) noexcept {
    RecordFailedRequest(Clamp(n));
    errno = ENOMEM;
    return nullptr;
}

[[noreturn]] void NewFailed(std::size_t n) { ReportAllocFailure(Clamp(n)); }
}  // namespace

namespace testing {
void FailNextRequest(std::size_t atLeast) noexcept { g_failAtLeast.store(atLeast); }
}  // namespace testing

}  // namespace marvek

extern "C" {

MARVEK_ALLOC_WRAPPER void* malloc(std::size_t n) noexcept {
    if (marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = MARVEK_REAL_ALLOC(malloc)(n);
    return p || n == 0 ? p : marvek::Refused(n);
}

MARVEK_ALLOC_WRAPPER void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    if (__builtin_mul_overflow(count, size, &n)) return marvek::Refused(SIZE_MAX);
    if (marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = MARVEK_REAL_ALLOC(calloc)(count, size);
    return p || n == 0 ? p : marvek::Refused(n);
}

MARVEK_ALLOC_WRAPPER void* realloc(void* old, std::size_t n) noexcept {
    if (n != 0 && marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = MARVEK_REAL_ALLOC(realloc)(old, n);
    return p || n == 0 ? p : marvek::Refused(n);
}

}  // extern "C"

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) marvek::NewFailed(n);
    return p;
}
void* operator new[](std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) marvek::NewFailed(n);
    return p;
}
void* operator new(std::size_t n, std::align_val_t a) {
    const auto align = static_cast<std::size_t>(a);
    void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
    if (!p) marvek::NewFailed(n);
    return p;
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// The no-throw forms belong to callers that handle a refusal themselves.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }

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

#include "app/memory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "app/shell.h"

extern "C" {
// glibc's own allocator, under the names it exports for wrappers like this one.
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);
}

namespace marvek {
namespace {
std::atomic<std::size_t> g_failAtLeast{0};

bool ArmedFor(std::size_t n) noexcept {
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

void* malloc(std::size_t n) noexcept {
    if (marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = __libc_malloc(n);
    return p || n == 0 ? p : marvek::Refused(n);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    if (__builtin_mul_overflow(count, size, &n)) return marvek::Refused(SIZE_MAX);
    if (marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = __libc_calloc(count, size);
    return p || n == 0 ? p : marvek::Refused(n);
}

void* realloc(void* old, std::size_t n) noexcept {
    if (n != 0 && marvek::ArmedFor(n)) return marvek::Refused(n);
    void* p = __libc_realloc(old, n);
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

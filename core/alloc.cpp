#include "core/alloc.h"

#include <cstdlib>
#include <new>

namespace marvek {
namespace {
AllocFailureHandler g_handler = nullptr;
std::int64_t g_failAfter = 0;
}  // namespace

void SetAllocFailureHandler(AllocFailureHandler handler) noexcept { g_handler = handler; }
void FailAllocationAfter(std::int64_t n) noexcept { g_failAfter = n; }

void* AllocateBytes(std::size_t n) {
    bool fail = false;
    if (g_failAfter > 0 && --g_failAfter == 0) fail = true;
    void* p = fail ? nullptr : std::malloc(n ? n : 1);
    if (!p) {
        if (g_handler) g_handler(static_cast<std::int64_t>(n));
        throw std::bad_alloc();
    }
    return p;
}

void FreeBytes(void* p, std::size_t) noexcept { std::free(p); }

}  // namespace marvek

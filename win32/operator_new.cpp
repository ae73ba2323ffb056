// A request of the program's own that cannot be met ends in the error box with its size.
#include <cstdlib>
#include <new>

#include "win32/error_box.h"

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    marvek::ReportAllocFailure(static_cast<std::int64_t>(n));
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

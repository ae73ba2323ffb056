// Linked into a copy of marvek.exe for the end-to-end run of the error box, never into the
// shipped program: a request over MARVEK_ALLOC_LIMIT bytes fails, as requests do when memory
// runs out. The program's own calls to malloc come here (the linker's --wrap=malloc), and so do
// its commits of address space for large blocks (--wrap=__imp_VirtualAlloc: the import's
// pointer is replaced by one to LimitedVirtualAlloc).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
std::size_t Limit() {
    static std::size_t limit = 0;
    if (limit == 0) {
        const char* s = std::getenv("MARVEK_ALLOC_LIMIT");
        limit = s ? static_cast<std::size_t>(std::strtoull(s, nullptr, 10)) : SIZE_MAX;
    }
    return limit;
}
}  // namespace

extern "C" {
void* __real_malloc(std::size_t n);

void* __wrap_malloc(std::size_t n) { return n > Limit() ? nullptr : __real_malloc(n); }

using VirtualAllocFunction = LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD);
extern VirtualAllocFunction __real___imp_VirtualAlloc;

static LPVOID WINAPI LimitedVirtualAlloc(LPVOID at, SIZE_T n, DWORD type, DWORD protect) {
    if ((type & MEM_COMMIT) && n > Limit()) return nullptr;
    return __real___imp_VirtualAlloc(at, n, type, protect);
}
VirtualAllocFunction __wrap___imp_VirtualAlloc = LimitedVirtualAlloc;
}

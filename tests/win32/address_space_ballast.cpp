// Linked into the test copy of marvek.exe, never into the shipped program. With
// MARVEK_FILL_ADDRESS_SPACE=1 it takes, before the program starts, the free address space that
// Wine keeps mapped from its start (its low area below 2 GiB and the top-down area below
// 0x7fffffff0000), by reservations that cost no memory. Every later request then needs address
// space that is new to the process, so a limit on it (prlimit --as on the running process) makes
// real requests fail, as they do when memory runs out.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool InPreMappedArea(const void* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return a < 0x80000000u || a >= 0x7ffffe000000u;
}

void FillPreMappedAreas() {
    for (std::size_t step = std::size_t{256} << 20; step >= 65536; step /= 2) {
        while (void* p = VirtualAlloc(nullptr, step, MEM_RESERVE, PAGE_NOACCESS)) {
            if (!InPreMappedArea(p)) {
                VirtualFree(p, 0, MEM_RELEASE);
                break;
            }
        }
    }
}

const bool g_filled = [] {
    const char* s = std::getenv("MARVEK_FILL_ADDRESS_SPACE");
    if (s && std::strcmp(s, "1") == 0) FillPreMappedAreas();
    return true;
}();

}  // namespace

// Linked into a copy of marvek.exe for the end-to-end run of the error box, never into the
// shipped program: a request over MARVEK_ALLOC_LIMIT bytes fails, as requests do when memory
// runs out. The program's own calls to malloc come here (the linker's --wrap=malloc).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __real_malloc(std::size_t n);

extern "C" void* __wrap_malloc(std::size_t n) {
    static std::size_t limit = 0;
    if (limit == 0) {
        const char* s = std::getenv("MARVEK_ALLOC_LIMIT");
        limit = s ? static_cast<std::size_t>(std::strtoull(s, nullptr, 10)) : SIZE_MAX;
    }
    return n > limit ? nullptr : __real_malloc(n);
}

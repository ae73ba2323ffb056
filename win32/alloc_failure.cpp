#include "win32/alloc_failure.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace marvek {
namespace {

AllocReport g_report = nullptr;
void* g_reserve = nullptr;

// Room for the box when the heap is full to the last block: an owner-less message box builds a
// dialog with its font, icon and drawing surface. Untouched, so only its commit counts.
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;

[[noreturn]] void Report(std::uint64_t bytes) {
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    g_report(static_cast<std::int64_t>(bytes > kMost ? kMost : bytes));
    // The program's report ends the process; this is only reached without one.
    ExitProcess(static_cast<UINT>(-1));
}

// msvcrt's new handler: malloc in new mode 1 calls it with the size it could not get. A return
// of 0 would make malloc give up; the report never returns.
int __cdecl OnCrtRefusal(std::size_t bytes) {
    if (g_report) Report(bytes);
    return 0;
}

using NewHandler = int(__cdecl*)(std::size_t);
// MinGW's headers declare these without C linkage, and msvcrt exports them under Microsoft C++
// names: taken by name from the CRT the program links.
template <typename F>
F CrtFunction(const char* name) {
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    return crt ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(crt, name))) : nullptr;
}

}  // namespace

void PrepareAllocFailureReport(AllocReport report) noexcept {
    g_report = report;
    // Committed, so that on Windows it counts against the commit limit now and frees room
    // when released; never touched, so it costs no physical memory.
    if (!g_reserve) g_reserve = VirtualAlloc(nullptr, kReserveBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (auto setMode = CrtFunction<int(__cdecl*)(int)>("?_set_new_mode@@YAHH@Z")) setMode(1);
    if (auto setHandler = CrtFunction<NewHandler(__cdecl*)(NewHandler)>("?_set_new_handler@@YAP6AH_K@ZP6AH0@Z@Z")) {
        setHandler(&OnCrtRefusal);
    }
}

void ReleaseBoxReserve() noexcept {
    if (void* p = InterlockedExchangePointer(&g_reserve, nullptr)) VirtualFree(p, 0, MEM_RELEASE);
}

}  // namespace marvek

// The program's own calloc and realloc (the linker's --wrap): a refusal is reported as malloc's
// is. realloc to 0 frees and rightly gives no block back.
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __real_realloc(void* p, std::size_t n);

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
    void* p = __real_calloc(count, size);
    if (!p && count != 0 && size != 0 && marvek::g_report) {
        std::size_t bytes = 0;
        marvek::Report(__builtin_mul_overflow(count, size, &bytes) ? std::numeric_limits<std::uint64_t>::max() : bytes);
    }
    return p;
}

extern "C" void* __wrap_realloc(void* old, std::size_t n) {
    void* p = __real_realloc(old, n);
    if (!p && n != 0 && marvek::g_report) marvek::Report(n);
    return p;
}

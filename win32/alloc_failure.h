// What happens on Windows when a memory request cannot be met: every request of the program,
// from operator new, the C runtime's malloc, calloc and realloc, or a system call whose failure
// the program sees, ends in the run-time error box with the number of bytes asked for, then exit
// code -1. Nothing is handed back as a null pointer to code that would not check it.
//
// The box itself needs memory (the heap, USER and GDI), which is short just then: a reserve
// committed at start-up is given back before the box is built.
//
// What it relies on: the program links msvcrt.dll, whose malloc calls the new handler with the
// size when its new mode is 1. Its calloc and realloc do not on every system (Wine's do not),
// so the program's own references to them are wrapped (the linker's --wrap). Requests that
// Windows' own DLLs make from their heaps are theirs to handle.
#pragma once

#include <windows.h>

#include <cstdint>

namespace marvek {

using AllocReport = void (*)(std::int64_t bytes);

// Start-up, on the user-interface thread, before the first window: commits the reserve and
// sends every refusal of the C runtime to report, which does not return.
void PrepareAllocFailureReport(AllocReport report) noexcept;
// Gives the reserve back; the box is built next. Harmless when there is none.
void ReleaseBoxReserve() noexcept;

// Whether a GDI or USER call that just failed ran out of memory, by the error it left. Only
// these count as a memory request that could not be met; any other failure is not one. Clear
// the last error before the call: many of these calls set none, and a stale one says nothing.
inline bool LastErrorIsMemoryShortage() noexcept {
    switch (GetLastError()) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
        return true;
    default:
        return false;
    }
}

}  // namespace marvek

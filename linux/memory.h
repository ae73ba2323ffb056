// Every memory request of the program that cannot be met ends in the run-time error box with
// the number of bytes asked for, exit code -1, and nothing else. All of it is here: the
// replacements of malloc, calloc, realloc, the aligned allocators and operator new (linked into
// every executable that links the shell), the record of a refusal, and the way it is reported.
//
// No refusal is handed back as a null pointer: much library code (the toolkit's text engine
// among it) does not check. Instead:
// - A reserve of address space is mapped at start-up. The first refusal gives it back and asks
//   again, so the request is met after all; the refusal is recorded, and the box for it is
//   shown on the user-interface thread as soon as control is back in the program's own code
//   (the next request of the core, a step of start-up) or in the event loop. Never from inside
//   the allocator, where the caller may hold a library's locks (fontconfig, the text engine,
//   stdio). Another thread's refusal wakes the user-interface thread through an eventfd; it
//   never touches widgets.
// - A refusal the reserve cannot meet (or a second one before the box is up) ends in the box at
//   once, shown by a second process: one forked at start-up, before the toolkit starts any
//   thread, that waits on a pipe. The failing thread hands it the size, waits for the user's OK
//   and ends the process with exit code -1; it never returns. Other threads that fail meanwhile
//   wait for that end. Only system calls run on the failing thread (write, read, _exit).
// - A refusal nothing can meet while the box is already up opens no second box: the process
//   ends at once with exit code -1. While the box is still being built, its own thread turns to
//   the reporting process; other threads wait.
//
// What it relies on: glibc exports its allocator under __libc_malloc, __libc_calloc,
// __libc_realloc and __libc_memalign, and frees all of them with free(). Under AddressSanitizer
// the allocator underneath is the sanitizer's, under __interceptor_malloc, __interceptor_calloc,
// __interceptor_realloc and __interceptor_memalign (run with allocator_may_return_null=1 for a
// refusal to reach this code). Address-space limits (RLIMIT_AS) make the reserve count: it is
// mapped readable and writable but never touched, so it costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marvek {

// Start-up, on the user-interface thread, before the application object exists (no other
// thread yet): the reporting process, the reserve, and the thread that may show the box.
void PrepareAllocFailureHandling(char* programName);
// Once the application object exists: another thread's refusal wakes the event loop.
void WatchAllocFailures();

// On the user-interface thread, in the program's own code or the event loop: a refusal that
// was met from the reserve is reported now (does not return then); otherwise nothing happens.
void ReportPendingAllocFailure();
// A std::bad_alloc reached the program: the recorded refusal with its size, or, when there is
// none (the toolkit refused a size it cannot represent), the box without a size.
[[noreturn]] void ReportBadAlloc();

// The shell's run-time error box claims the one report there is. False if a box is up or on its
// way already (in this process or the reporting one); the caller then shows none.
bool BeginReport() noexcept;
// Whether a report has begun: a failure then opens no second box.
bool ReportBegun() noexcept;
// Gives back the room set aside for building and showing the box.
void ReleaseBoxReserve() noexcept;
// The box is on the screen: from now on a refusal nothing can meet ends the process at once.
void ErrorBoxShown() noexcept;

namespace testing {
// For tests: the next request of at least this many bytes is refused once, as the system would
// refuse it (0 disarms); the reserve then meets it.
void FailNextRequest(std::size_t atLeast) noexcept;
// Every request of at least this many bytes is refused, also after the reserve is given back
// (0 disarms): it ends in the box at once.
void RefuseRequestsFrom(std::size_t atLeast) noexcept;
}  // namespace testing

}  // namespace marvek

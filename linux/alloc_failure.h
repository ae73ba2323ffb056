// What happens when a memory request cannot be met: every such request of the program ends in
// the run-time error box with the number of bytes asked for, exit code -1, and nothing else.
// Plain C++ and system calls, no toolkit: the allocator replacements (alloc_interposer.h) call
// into it, the front end reads it and shows the box, and the reporting process
// (alloc_reporter.h) shows the box when this process cannot.
//
// No refusal is handed back as a null pointer: much library code (the toolkit's text engine
// among it) does not check. Instead:
// - A reserve of address space is mapped at start-up. The first refusal gives it back and asks
//   again, so the request is met after all; the refusal is recorded (a pending refusal), and
//   the front end shows the box for it on the user-interface thread as soon as control is back
//   in the program's own code (the next request of the core, a step of start-up) or in the event
//   loop. Never from inside the allocator, where the caller may hold a library's locks
//   (fontconfig, the text engine, stdio). Another thread's refusal wakes the user-interface
//   thread through an eventfd (AllocWakeFd); it never touches widgets.
// - A refusal the reserve cannot meet (or a second one before the box is up) ends in the box at
//   once, shown by the reporting process. The failing thread hands it the size, waits for the
//   user's OK and ends the process with exit code -1; it never returns. Other threads that fail
//   meanwhile wait for that end. Only system calls run on the failing thread (write, read,
//   _exit).
// - A refusal nothing can meet while the box is already up opens no second box: the process
//   ends at once with exit code -1. While the box is still being built, its own thread turns to
//   the reporting process; other threads wait.
//
// What it relies on:
// - Refusals are seen at the time of the request: the system says no (an address-space limit,
//   RLIMIT_AS; strict commit accounting, overcommit_memory=2; a size nothing can map) and the
//   allocator returns null. The reserve counts under these limits because it is mapped readable
//   and writable; it is never touched, so it costs no memory.
// - Every request goes through the replacements (alloc_interposer.h), and the reporting process
//   was started before the first refusal.
//
// Outside its reach:
// - The kernel's OOM killer. Under overcommit (the default) a request is granted address space
//   that is only backed when touched; when the machine then runs out, the kernel kills a process
//   with SIGKILL. Nothing runs in a process killed that way: it ends without a box, and the
//   reporting process, seeing the program gone without a size, ends quietly.
// - Memory the program gets other than through the allocator (a thread's stack, a library's own
//   mmap): where that fails, the library decides what happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace marvek {

// Start-up, on the user-interface thread, before any other thread exists: the reserves and the
// eventfd; the calling thread is the one that shows the box.
void PrepareAllocFailureState() noexcept;
// Only names the thread that shows the box (the reporting process needs no reserve).
void MarkUserInterfaceThread() noexcept;
bool OnUserInterfaceThread() noexcept;

// Called by the allocator replacements when the system refused a request. True for the first
// refusal of the process: it is recorded and the reserve given back; the caller asks again and
// then calls RefusalMet or, if still refused, ReportRefusalAtOnce.
bool RecordRefusal(std::size_t bytes) noexcept;
// The first refusal was met from the reserve: it is reported on the user-interface thread.
void RefusalMet() noexcept;
// A refusal nothing can meet: the box at once, out of this process; never returns.
[[noreturn]] void ReportRefusalAtOnce(std::size_t bytes) noexcept;

// Readable (an 8-byte counter) when another thread refused a request: the user-interface thread
// should look at the state. -1 before start-up.
int AllocWakeFd() noexcept;
// The size of a refusal that was met from the reserve and is still to be reported.
std::optional<std::int64_t> PendingRefusal() noexcept;
// The reporting process shows the box for a refusal nothing could meet: the window must start no
// handler any more.
bool ReportedOutOfProcess() noexcept;

// The run-time error box claims the one report there is. False if a box is up or on its way
// already (in this process or the reporting one); the caller then shows none.
bool BeginReport() noexcept;
// Whether a report has begun: a failure then opens no second box.
bool ReportBegun() noexcept;
// Gives back the room set aside for building and showing the box.
void ReleaseBoxReserve() noexcept;
// The box is on the screen: from now on a refusal nothing can meet ends the process at once.
void ErrorBoxShown() noexcept;

}  // namespace marvek

// The reporting process: shows the run-time error box for a refusal the program cannot report
// itself (alloc_failure.h). It is the program's own image, run afresh from start-up on in the
// reporter role, so it is never a copy of a half-started toolkit: a fork is a copy of whatever
// the program had set up by then (libraries' static state, buffers, descriptors; once threads
// run, locks held by threads that are not copied), and the toolkit would then start in it.
//
// The role is given by an environment variable that names an inherited socket, and holds only
// if that socket is one of a pair made by the process named with it. An environment that merely
// carries the variable starts the program as usual. The reporter starts cheap: it waits on the
// socket, and starts the toolkit only when it has a box to show. The program's end (the socket
// closing without a size) ends it quietly, whatever way the program ended.
//
// Plain system calls only, no toolkit: the front end asks TakeAllocReporterRole first thing in
// start-up and, in the reporter, shows the box itself.
#pragma once

#include <cstdint>

namespace marvek {

// In the program, at start-up before any thread: starts /proc/self/exe with the same arguments
// in the reporter role. Without it (no /proc, no process left), a refusal nothing can meet
// writes the box's message to stderr instead.
void StartAllocReporter(char* const* argv) noexcept;
// In the program, on the failing thread: hands the size over and waits until the user has
// closed the box. Only system calls.
void ShowBoxInReporter(std::int64_t bytes) noexcept;

// First thing at start-up: whether this process was started as the reporter of its parent.
bool TakeAllocReporterRole() noexcept;
// In the reporter: waits for the size to report. If the program ends without one, this
// process ends too, with code 0.
std::int64_t AwaitAllocReport() noexcept;
// In the reporter: the box is closed; the program may end now, and so does this process.
[[noreturn]] void FinishAllocReport() noexcept;

}  // namespace marvek

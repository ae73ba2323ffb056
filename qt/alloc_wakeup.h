// The Qt side of a refused memory request (linux/alloc_failure.h): the box for it comes up on
// the user-interface thread, where the program's own code runs, never inside the allocator.
#pragma once

namespace marvek {

// Once the application object exists: another thread's refusal wakes the event loop (the
// failure state's eventfd under a socket notifier), and each request of the core is a point
// where a refusal is reported.
void WatchAllocFailures();

// On the user-interface thread, in the program's own code or the event loop: a refusal that
// was met from the reserve is reported now (does not return then). Once the reporting process
// has the box, the window's handlers are blocked. Otherwise nothing happens.
void ReportPendingAllocFailure();
// A std::bad_alloc reached the program: the recorded refusal with its size, or, when there is
// none (the toolkit refused a size it cannot represent), the box without a size.
[[noreturn]] void ReportBadAlloc();

}  // namespace marvek

// The program's start and end, in the same order on every front end: prepare, load the start
// window, run the message loop; the exit step; and the one way a run-time error ends the
// program. A front end brings the steps that reach its toolkit.
#pragma once

#include <cstdint>
#include <string_view>

#include "window/window_description.h"

namespace marvek {

using ExitRoutine = void (*)();

// What a front end's toolkit does for the shell. All of it runs on the user-interface thread.
class ShellSteps {
public:
    virtual ~ShellSteps() = default;
    // The toolkit's part of preparing the run, before the window is loaded.
    virtual void prepareRuntime() = 0;
    // Builds the window hidden, runs its created handler and shows it; false when the window or
    // one of its controls cannot be built.
    virtual bool createStartWindow(const WindowDescription& description) = 0;
    // Whether the start window still exists.
    virtual bool windowLoaded() const = 0;
    // Fetches and dispatches messages until the quit message.
    virtual void runLoop() = 0;
    // Between the start-up steps: a failure the toolkit met from a reserve is reported here.
    virtual void afterStartStep() {}
    // The exit step's last part: what the window and the toolkit took is given back.
    virtual void releaseWindow() {}

    // The run-time error box. The first report claims it; a second one while the box is being
    // made or is up ends the process at once (or waits for that end, off the user-interface
    // thread), so that there is only ever one box.
    virtual void claimErrorBox() = 0;
    // Shows the text (lines ended by CR LF) with the title "错误", the error icon and one OK
    // button, owned by no window, and waits until the user closes it.
    virtual void showErrorBox(std::u16string_view text) = 0;
    [[noreturn]] virtual void endProcess(std::int32_t exitCode) = 0;
};

// The front end's steps, for the whole run; set before ProgramMain.
void SetShellSteps(ShellSteps& steps);

// Prepares the run, loads the start window from `startWindow` and runs the message loop;
// returns 0 once the loop has ended.
std::int32_t ProgramMain(const WindowDescription& startWindow);
// The routine the exit step runs, at most once; null for none.
void SetExitRoutine(ExitRoutine routine);
// The exit step: events are blocked from now on, the exit routine runs at most once, and the
// window's resources are given back.
void EndProgram(std::int32_t exitCode);
// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, std::u16string_view message);
// The same for a memory request of `bytes` that could not be met; the number is shown as it
// is, also beyond 32 bits.
[[noreturn]] void ReportAllocFailure(std::int64_t bytes);
// The same with a message that `make` builds: only once the box is claimed and events are
// blocked, since making it may need the memory the box's reserve gives back.
template <typename MakeMessage>
[[noreturn]] void ReportRuntimeErrorWith(std::int32_t code, MakeMessage make);

// The two halves of a report, for ReportRuntimeErrorWith.
void BeginRuntimeError();
[[noreturn]] void FinishRuntimeError(std::int32_t code, std::u16string_view message);

template <typename MakeMessage>
void ReportRuntimeErrorWith(std::int32_t code, MakeMessage make) {
    BeginRuntimeError();
    FinishRuntimeError(code, make());
}

// Whether the message loop has begun: from then on the last window's end ends the loop.
bool MessageLoopRunning();

}  // namespace marvek

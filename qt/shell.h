// Start-up, the message loop, the normal end and the run-time error box.
#pragma once

#include <QString>
#include <cstdint>

#include "core/text.h"
#include "window/window_description.h"

class QMessageBox;

namespace marvek {

using ExitRoutine = void (*)();

// The exit step: events are blocked from now on, and the exit routine runs at most once.
void EndProgram(std::int32_t exitCode);

// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, const Text& message);
// The number is the one asked for; it is shown as it is, also beyond 32 bits.
[[noreturn]] void ReportAllocFailure(std::int64_t bytes);

// The text of the error box, lines ended by CR LF.
QString RuntimeErrorText(std::int32_t code, const Text& message);

// The body of main: the application object, then the start-up steps (ProgramMain), the
// message loop, and EndProgram as the exit step. In the reporting process (started here, from
// the same image and arguments) it shows the box for a refused request instead, and ends.
// The program takes no command line: argv[0] alone reaches the toolkit.
// The start window is built from `startWindow`, which lives as long as the process.
int RunApplication(char** argv, const WindowDescription& startWindow, void (*beforeStart)() = nullptr);

// Shows the box with the text and waits until it is closed. The box is modal to nothing.
void ShowErrorBox(const QString& text);
// Whether RunMessageLoop has begun.
bool MessageLoopRunning();

namespace testing {
// Called with the exit code right before the process ends, normally or after an error.
void SetProcessEndObserver(void (*observer)(int exitCode));
// Called with the error box once it is shown, before it waits for the user; also in the
// process that shows the box when the program cannot (it runs main again, so set it there).
void SetErrorBoxObserver(void (*observer)(QMessageBox& box));
// How often the exit routine ReleaseGlobals ran; it does nothing else that a test could see.
int ReleaseGlobalsRuns();
}  // namespace testing

}  // namespace marvek

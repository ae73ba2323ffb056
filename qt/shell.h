// The Qt front end's shell: the application object, the start-up and end steps of
// window/program_shell.h, and the run-time error box.
#pragma once

#include <QString>
#include <cstdint>

#include "core/text.h"
#include "window/program_shell.h"
#include "window/window_description.h"

class QMessageBox;

namespace marvek {

// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, const Text& message);

// The body of main: the application object, then the start-up steps (ProgramMain), the
// message loop, and EndProgram as the exit step. In the reporting process (started here, from
// the same image and arguments) it shows the box for a refused request instead, and ends.
// The program takes no command line: argv[0] alone reaches the toolkit.
// The start window is built from `startWindow`, which lives as long as the process.
int RunApplication(char** argv, const WindowDescription& startWindow, void (*beforeStart)() = nullptr);

// Shows the box with the text and waits until it is closed. The box is modal to nothing.
void ShowErrorBox(const QString& text);

namespace testing {
// Called with the exit code right before the process ends, normally or after an error.
void SetProcessEndObserver(void (*observer)(int exitCode));
// Called with the error box once it is shown, before it waits for the user; also in the
// process that shows the box when the program cannot (it runs main again, so set it there).
void SetErrorBoxObserver(void (*observer)(QMessageBox& box));
}  // namespace testing

}  // namespace marvek

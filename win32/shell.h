// Start-up, the message loop, the normal end and the run-time error box.
#pragma once

#include <cstdint>
#include <string>

#include "core/text.h"

namespace marvek {

using ExitRoutine = void (*)();

std::int32_t ProgramMain();
// The exit step: events are blocked from now on, and the exit routine runs at most once.
void EndProgram(std::int32_t exitCode);
// Shows the error box, then ends the process with exit code -1; the exit routine does not run.
[[noreturn]] void ReportRuntimeError(std::int32_t code, const Text& message);
[[noreturn]] void ReportAllocFailure(std::int64_t bytes);
// The text of the error box, lines ended by CR LF.
std::wstring RuntimeErrorText(std::int32_t code, const Text& message);

// Whether events may reach a handler: not after a run-time error or the exit step.
bool EventsOpen();
// The exit code the message loop ended with.
std::int32_t QuitCode();

}  // namespace marvek

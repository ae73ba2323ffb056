// Start-up, the message loop and the normal end (the run-time error box: win32/error_box.h).
#pragma once

#include <cstdint>

#include "win32/error_box.h"

namespace marvek {

using ExitRoutine = void (*)();

std::int32_t ProgramMain();
// The routine the exit step runs, at most once; null for none.
void SetExitRoutine(ExitRoutine routine);
// The exit step: events are blocked from now on, and the exit routine runs at most once.
void EndProgram(std::int32_t exitCode);

// The exit code the message loop ended with.
std::int32_t QuitCode();

}  // namespace marvek

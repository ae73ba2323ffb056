// The Windows front end's shell: the start-up and end steps of window/program_shell.h for
// Win32 (the run-time error box: win32/error_box.h).
#pragma once

#include <cstdint>

#include "win32/error_box.h"
#include "window/program_shell.h"

namespace marvek {

// Sets the shell's steps for this front end; before ProgramMain.
void UseWin32Shell();
// The exit code the message loop ended with.
std::int32_t QuitCode();

}  // namespace marvek

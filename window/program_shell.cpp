/*
 * Runs the program's start, its exit step and its run-time error path through the ShellSteps a
 * front end registers. The steps, the exit routine and whether the loop has begun are kept in
 * file-level state. SetShellSteps must come before ProgramMain or any error report, because both
 * call through g_steps.
 */
#include "window/program_shell.h"

#include <cstdlib>

#include "window/code_page.h"
#include "window/event_gate.h"
#include "window/runtime_error.h"

namespace marvek {
namespace {

ShellSteps* g_steps = nullptr;
ExitRoutine g_exitRoutine = nullptr;
bool g_loopRunning = false;

// Nothing of the program's own needs setting up before the window or releasing at the end.
void InitGlobals() {}
void ReleaseGlobals() {}

void LoadStartWindow(const WindowDescription& description) {
    // The description must name the start window "MainWindow"; if it does not, or the toolkit
    // cannot build it, the run ends in the error box with no code.
    if (description.window.name != "MainWindow" || !g_steps->createStartWindow(description))
        ReportRuntimeError(0, kStartWindowFailed);
}

void RunMessageLoop() {
    // The flag is set before the check, so MessageLoopRunning is true even when the window is
    // already gone and the loop is skipped.
    g_loopRunning = true;
    if (!g_steps->windowLoaded()) return;
    g_steps->runLoop();
}

}  // namespace

void SetShellSteps(ShellSteps& steps) { g_steps = &steps; }

std::int32_t ProgramMain(const WindowDescription& startWindow) {
    g_steps->prepareRuntime();
    g_steps->afterStartStep();
    InitGlobals();
    SetExitRoutine(&ReleaseGlobals);
    LoadStartWindow(startWindow);
    g_steps->afterStartStep();
    RunMessageLoop();
    return 0;
}

void SetExitRoutine(ExitRoutine routine) { g_exitRoutine = routine; }

void EndProgram(std::int32_t) {
    BlockEvents();
    if (ExitRoutine routine = g_exitRoutine) {
        g_exitRoutine = nullptr;  // at most once
        routine();
    }
    if (g_steps) g_steps->releaseWindow();
}

void BeginRuntimeError() {
    BlockEvents();
    g_steps->claimErrorBox();
}

void FinishRuntimeError(std::int32_t code, std::u16string_view message) {
    g_steps->showErrorBox(RuntimeErrorText(code, message));
    // Clearing the routine first lets EndProgram still block events and release the window without
    // running the exit routine.
    g_exitRoutine = nullptr;
    EndProgram(-1);
    g_steps->endProcess(-1);
    std::_Exit(-1);  // not reached: the front end's end does not return
}

void ReportRuntimeError(std::int32_t code, std::u16string_view message) {
    BeginRuntimeError();
    FinishRuntimeError(code, message);
}

void ReportAllocFailure(std::int64_t bytes) {
    ReportRuntimeErrorWith(0, [bytes] { return Utf8ToUtf16(AllocMessage(bytes)); });
}

bool MessageLoopRunning() { return g_loopRunning; }

}  // namespace marvek

#include "win32/shell.h"

#include <windows.h>
#include <commctrl.h>

#include "core/alloc.h"
#include "win32/alloc_failure.h"
#include "win32/code_page_win32.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "window/event_gate.h"
#include "window/runtime_error.h"

namespace marvek {
namespace {

ExitRoutine g_exitRoutine = nullptr;
bool g_loopRunning = false;
std::int32_t g_quitCode = 0;
MainWindow g_window;

void InitGlobals() {}
void ReleaseGlobals() {}

void OnCoreAllocFailure(std::int64_t bytes) { ReportAllocFailure(bytes); }

void PrepareRuntime() {
    PrepareAllocFailureReport(&OnCoreAllocFailure);
    SetAllocFailureHandler(&OnCoreAllocFailure);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
}

void LoadStartWindow() {
    if (!g_window.Create(GetModuleHandleW(nullptr))) ReportRuntimeError(0, Utf8ToText(kStartWindowFailed));
}

void RunMessageLoop() {
    g_loopRunning = true;
    if (!IsWindow(g_window.hwnd())) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (g_window.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_quitCode = static_cast<std::int32_t>(msg.wParam);
}

}  // namespace

std::int32_t ProgramMain() {
    PrepareRuntime();
    InitGlobals();
    SetExitRoutine(&ReleaseGlobals);
    LoadStartWindow();
    RunMessageLoop();
    return 0;
}

void SetExitRoutine(ExitRoutine routine) { g_exitRoutine = routine; }
std::int32_t QuitCode() { return g_quitCode; }

void EndProgram(std::int32_t) {
    BlockEvents();
    if (ExitRoutine routine = g_exitRoutine) {
        g_exitRoutine = nullptr;  // at most once
        routine();
    }
}

}  // namespace marvek

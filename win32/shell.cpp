/*
 * Supplies the Windows steps to the shared shell: the runtime step sends allocation failures to
 * the error box and loads the common controls, the window step builds the one global MainWindow,
 * and the loop step pumps messages, keeping the exit code for QuitCode.
 */
#include "win32/shell.h"

#include <windows.h>
#include <commctrl.h>

#include "core/alloc.h"
#include "win32/alloc_failure.h"
#include "win32/main_window.h"

namespace marvek {
namespace {

std::int32_t g_quitCode = 0;
MainWindow g_window;

void OnCoreAllocFailure(std::int64_t bytes) { ReportAllocFailure(bytes); }

class Win32ShellSteps : public ErrorBoxSteps {
public:
    void prepareRuntime() override {
        PrepareAllocFailureReport(&OnCoreAllocFailure);
        SetAllocFailureHandler(&OnCoreAllocFailure);
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
    }
    // The window is built from the program's one description.
    bool createStartWindow(const WindowDescription&) override { return g_window.Create(GetModuleHandleW(nullptr)); }
    bool windowLoaded() const override { return IsWindow(g_window.hwnd()); }
    void runLoop() override {
        MSG msg;
        // GetMessageW returns 0 on WM_QUIT and -1 on error; either ends the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Keys the window uses skip translation and dispatch.
            if (g_window.PreTranslate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // On WM_QUIT, wParam holds the code passed to PostQuitMessage.
        g_quitCode = static_cast<std::int32_t>(msg.wParam);
    }
};

Win32ShellSteps g_steps;

}  // namespace

void UseWin32Shell() { SetShellSteps(g_steps); }
std::int32_t QuitCode() { return g_quitCode; }

}  // namespace marvek

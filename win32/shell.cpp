#include "win32/shell.h"

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/alloc.h"
#include "win32/alloc_failure.h"
#include "win32/code_page_win32.h"
#include "win32/main_window.h"

namespace marvek {
namespace {

ExitRoutine g_exitRoutine = nullptr;
// Counts run-time errors and EndProgram: while not 0, no handler runs. A refusal on another
// thread may count it up too.
std::atomic<int> g_blocked{0};
bool g_loopRunning = false;
std::atomic<DWORD> g_reportingThread{0};  // the thread that builds and shows the box
std::int32_t g_quitCode = 0;
MainWindow g_window;

void InitGlobals() {}
void ReleaseGlobals() {}
void SetExitRoutine(ExitRoutine routine) { g_exitRoutine = routine; }

std::string AllocMessage(std::int64_t bytes) { return "分配 " + std::to_string(bytes) + " 字节内存失败!"; }

void OnCoreAllocFailure(std::int64_t bytes) { ReportAllocFailure(bytes); }

void PrepareRuntime() {
    PrepareAllocFailureReport(&OnCoreAllocFailure);
    SetAllocFailureHandler(&OnCoreAllocFailure);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
}

void LoadStartWindow() {
    if (!g_window.Create(GetModuleHandleW(nullptr))) ReportRuntimeError(0, Utf8ToText("载入启动窗口失败"));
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

bool EventsOpen() { return g_blocked == 0; }
std::int32_t QuitCode() { return g_quitCode; }

void EndProgram(std::int32_t) {
    ++g_blocked;
    if (ExitRoutine routine = g_exitRoutine) {
        g_exitRoutine = nullptr;  // at most once
        routine();
    }
}

std::wstring RuntimeErrorText(std::int32_t code, const Text& message) {
    std::wstring text = L"运行时出错!\r\n\r\n";
    if (code != 0) text += L"错误代码：" + std::to_wstring(code) + L"\r\n\r\n";
    if (!message.empty()) text += L"错误信息：" + TextToWide(message) + L"\r\n";
    return text;
}

namespace {

// The first failure claims the one box there is, and the reserve is given back for it before
// anything of it is built. A failure while the box is being built or is up opens no second box:
// on the thread that shows it the process ends at once; another thread waits for that end.
void ClaimReport() {
    ++g_blocked;
    const DWORD self = GetCurrentThreadId();
    DWORD claimed = 0;
    if (!g_reportingThread.compare_exchange_strong(claimed, self)) {
        if (claimed == self) ExitProcess(static_cast<UINT>(-1));
        for (;;) Sleep(INFINITE);
    }
    ReleaseBoxReserve();
}

[[noreturn]] void ShowAndEnd(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), L"错误", MB_OK | MB_ICONERROR);
    g_exitRoutine = nullptr;
    EndProgram(-1);
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

void ReportRuntimeError(std::int32_t code, const Text& message) {
    ClaimReport();
    ShowAndEnd(RuntimeErrorText(code, message));
}

void ReportAllocFailure(std::int64_t bytes) {
    ClaimReport();
    ShowAndEnd(RuntimeErrorText(0, Utf8ToText(AllocMessage(bytes))));
}

}  // namespace marvek

// A request of the program's own that cannot be met ends in the error box with its size.
void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    marvek::ReportAllocFailure(static_cast<std::int64_t>(n));
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    marvek::ProgramMain();
    // The framework's exit step, then the code the quit message carried.
    const std::int32_t code = marvek::QuitCode();
    marvek::EndProgram(code);
    return code;
}

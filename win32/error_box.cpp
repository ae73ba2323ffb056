#include "win32/error_box.h"

#include <windows.h>

#include <atomic>

#include "win32/alloc_failure.h"
#include "win32/code_page_win32.h"
#include "win32/shell.h"
#include "window/event_gate.h"
#include "window/runtime_error.h"

namespace marvek {
namespace {

std::atomic<DWORD> g_reportingThread{0};  // the thread that builds and shows the box

// The first failure claims the one box there is, and the reserve is given back for it before
// anything of it is built. A failure while the box is being built or is up opens no second box:
// on the thread that shows it the process ends at once; another thread waits for that end.
void ClaimReport() {
    BlockEvents();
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
    SetExitRoutine(nullptr);
    EndProgram(-1);
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

std::wstring RuntimeErrorText(std::int32_t code, const Text& message) {
    const std::u16string text = RuntimeErrorText(code, DecodeText(message));
    return std::wstring(text.begin(), text.end());
}

void ReportRuntimeError(std::int32_t code, const Text& message) {
    ClaimReport();
    ShowAndEnd(RuntimeErrorText(code, message));
}

void ReportAllocFailure(std::int64_t bytes) {
    ClaimReport();
    ShowAndEnd(RuntimeErrorText(0, Utf8ToText(AllocMessage(bytes))));
}

}  // namespace marvek

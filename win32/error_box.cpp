#include "win32/error_box.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "win32/alloc_failure.h"

namespace marvek {
namespace {
std::atomic<DWORD> g_reportingThread{0};  // the thread that builds and shows the box
}  // namespace

// The first failure claims the one box there is, and the reserve is given back for it before
// anything of it is built. A failure while the box is being built or is up opens no second box:
// on the thread that shows it the process ends at once; another thread waits for that end.
void ErrorBoxSteps::claimErrorBox() {
    const DWORD self = GetCurrentThreadId();
    DWORD claimed = 0;
    if (!g_reportingThread.compare_exchange_strong(claimed, self)) {
        if (claimed == self) ExitProcess(static_cast<UINT>(-1));
        for (;;) Sleep(INFINITE);
    }
    ReleaseBoxReserve();
}

void ErrorBoxSteps::showErrorBox(std::u16string_view text) {
    const std::wstring shown(text.begin(), text.end());
    MessageBoxW(nullptr, shown.c_str(), L"错误", MB_OK | MB_ICONERROR);
}

void ErrorBoxSteps::endProcess(std::int32_t exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace marvek

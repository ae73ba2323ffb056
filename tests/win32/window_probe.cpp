// Reads what a person sees in Marvek's window but cannot copy, for the end-to-end run under
// Wine: the text of the status bar's first pane, written to stdout as UTF-8.
//     window_probe status
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "status") != 0) {
        std::fputs("usage: window_probe status\n", stderr);
        return 2;
    }
    HWND window = FindWindowW(L"MarvekMainWindow", nullptr);
    HWND bar = window ? FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr) : nullptr;
    if (!bar) {
        std::fputs("no status bar\n", stderr);
        return 1;
    }
    // WM_GETTEXT crosses processes (the bar's own SB_GETTEXT would not) and gives the first pane.
    wchar_t text[1024] = {};
    const auto n = static_cast<int>(SendMessageW(bar, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text)));
    std::string utf8(static_cast<std::size_t>(n) * 4 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    std::fwrite(utf8.data(), 1, static_cast<std::size_t>(bytes), stdout);
    return 0;
}

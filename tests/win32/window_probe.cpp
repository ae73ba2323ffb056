// Reads what a person sees of Marvek but cannot copy, for the end-to-end run under Wine, and
// writes it to stdout as UTF-8: the text of the status bar's first pane, the text of the error
// box, where the window's caret is ("x y" of its top-left corner in the client coordinates of
// the edit box that holds it, then that box's control id), or the window's layout (its client
// size, then each control's id and client rectangle as left top width height, one a line). Or
// tells the window that its DPI is now N, as a move to a screen of another DPI would, with no
// suggested place (the message's rectangle would not cross into the window's process). Or the
// items of the open popup menu, one a line, read inside the program by the hook of HOOK_DLL
// (menu_probe_hook.dll), as Wine reads no menu of another process.
//     window_probe status|error|caret|layout|dpi N|menu HOOK_DLL
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The control that shows the text: the status bar, or the message box's static text.
HWND Source(const char* what) {
    if (std::strcmp(what, "status") == 0) {
        HWND window = FindWindowW(L"MarvekMainWindow", nullptr);
        return window ? FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr) : nullptr;
    }
    if (std::strcmp(what, "error") == 0) {
        HWND box = FindWindowW(L"#32770", L"错误");
        return box ? GetDlgItem(box, 0xFFFF) : nullptr;
    }
    return nullptr;
}

int Layout() {
    HWND window = FindWindowW(L"MarvekMainWindow", nullptr);
    if (!window) return 1;
    RECT client;
    GetClientRect(window, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    // The controls' ids are their places in the window's description, from 1.
    for (int id = 1; id <= 8; ++id) {
        HWND control = GetDlgItem(window, id);
        if (!control) continue;
        RECT r;
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        std::printf("%d %ld %ld %ld %ld\n", id, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return 0;
}

void PrintUtf8(const wchar_t* text, int n) {
    std::string utf8(static_cast<std::size_t>(n) * 4 + 1, '\0');
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    std::fwrite(utf8.data(), 1, static_cast<std::size_t>(bytes), stdout);
}

int PrintMenu(const char* hookDll) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    HMODULE dll = LoadLibraryA(hookDll);
    // Through void* as GetProcAddress's result must be: its own type names no parameters.
    const auto hook = dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "MenuProbeHook"))) : nullptr;
    if (!popup || !hook || !IsWindowVisible(popup)) {
        std::fputs("no menu open, or no hook\n", stderr);
        return 1;
    }
    constexpr DWORD kRoom = 32768 * sizeof(wchar_t);
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRoom, L"MarvekMenuProbeText");
    auto* text = map ? static_cast<wchar_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    HHOOK h = text ? SetWindowsHookExW(WH_CALLWNDPROC, hook, dll, GetWindowThreadProcessId(popup, nullptr)) : nullptr;
    if (!h) return 1;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(popup, RegisterWindowMessageW(L"MarvekMenuProbe"), 0, 0, SMTO_BLOCK, 5000, &ignored);
    UnhookWindowsHookEx(h);
    PrintUtf8(text, static_cast<int>(wcsnlen(text, 32767)));
    return text[0] ? 0 : 1;
}

}  // namespace

// The system caret of the main window's thread, as an input method or a screen magnifier finds it.
int PrintCaret() {
    HWND window = FindWindowW(L"MarvekMainWindow", nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!window || !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndCaret) {
        std::fputs("no caret\n", stderr);
        return 1;
    }
    std::printf("%ld %ld %d\n", info.rcCaret.left, info.rcCaret.top, GetDlgCtrlID(info.hwndCaret));
    return 0;
}

int main(int argc, char** argv) {
    // Rectangles in the screen's own pixels, as the window has them, not scaled to 96 DPI.
    SetProcessDPIAware();
    if (argc == 2 && std::strcmp(argv[1], "caret") == 0) return PrintCaret();
    if (argc == 2 && std::strcmp(argv[1], "layout") == 0) return Layout();
    if (argc == 3 && std::strcmp(argv[1], "menu") == 0) return PrintMenu(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "dpi") == 0) {
        HWND window = FindWindowW(L"MarvekMainWindow", nullptr);
        const auto dpi = static_cast<WORD>(std::atoi(argv[2]));
        if (!window || dpi == 0) return 1;
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
        return 0;
    }
    HWND source = argc == 2 ? Source(argv[1]) : nullptr;
    if (!source) {
        std::fputs("usage: window_probe status|error|caret|layout|dpi N|menu HOOK_DLL, with the window or box open\n", stderr);
        return 1;
    }
    // WM_GETTEXT crosses processes (the bar's own SB_GETTEXT would not); a status bar gives
    // its first pane.
    wchar_t text[1024] = {};
    const auto n = static_cast<int>(SendMessageW(source, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text)));
    PrintUtf8(text, n);
    return 0;
}

// The platform's own part of a paste, for reading beside marvek.exe's figures under Wine: how
// long one GetClipboardData(CF_UNICODETEXT) takes for what is on the clipboard now, with no
// edit box behind it.
//     clipboard_read
#include <windows.h>

#include <cstdio>
#include <cwchar>

int main() {
    LARGE_INTEGER frequency, start, got;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!OpenClipboard(nullptr)) {
        std::fputs("clipboard_read: the clipboard cannot be opened\n", stderr);
        return 1;
    }
    std::size_t units = 0;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(mem))) {
            units = wcsnlen(p, GlobalSize(mem) / sizeof(wchar_t));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    QueryPerformanceCounter(&got);
    std::printf("%.0f ms for %zu UTF-16 units\n",
                static_cast<double>(got.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart),
                units);
    return 0;
}

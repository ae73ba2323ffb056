// Loaded into marvek.exe by window_probe's "menu": Wine reads no menu of another process, so the
// items of the open popup menu are read here, inside the process that owns it, when the probe
// sends the popup window the message "MarvekMenuProbe", and written to the probe's shared
// memory ("MarvekMenuProbeText"), one item a line, a separator as an empty line.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK MenuProbeHook(int code, WPARAM wp, LPARAM lp) {
    static const UINT kAsk = RegisterWindowMessageW(L"MarvekMenuProbe");
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->message == kAsk) {
        if (HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, L"MarvekMenuProbeText")) {
            if (auto* out = static_cast<wchar_t*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0))) {
                constexpr int kRoom = 32768;  // characters, as the probe maps them
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(m->hwnd, MN_GETHMENU, 0, 0));
                const int count = menu ? GetMenuItemCount(menu) : 0;
                int at = 0;
                for (int i = 0; i < count && at + 258 < kRoom; ++i) {
                    at += GetMenuStringW(menu, static_cast<UINT>(i), out + at, 256, MF_BYPOSITION);
                    out[at++] = L'\n';
                }
                out[at] = 0;
                UnmapViewOfFile(out);
            }
            CloseHandle(map);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

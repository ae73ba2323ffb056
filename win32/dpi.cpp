/*
 * Finds the DPI of the system and of a window and sizes things by it. It uses the per-window
 * user32 calls where they exist and the older system-wide calls where they do not. Calls looks the
 * newer functions up once, and each user checks its pointer before calling it. GuiFont holds the
 * default GUI font rescaled to a given DPI and deletes only a font it made itself.
 */
#include "win32/dpi.h"

namespace marvek {
namespace {

// The per-window calls of Windows 10, looked up once; what is missing falls back to the
// system-wide call, which a system without them answers at its one DPI.
struct DpiCalls {
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    UINT(WINAPI* dpiForSystem)() = nullptr;
    int(WINAPI* metricForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI* adjustForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename F>
void Find(HMODULE user32, const char* name, F& f) {
    // A function user32 lacks leaves the pointer null; the cast goes through void* to turn one
    // function pointer type into another.
    if (user32) f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

const DpiCalls& Calls() {
    // Built once on first use, as a function-local static, so later calls only read the pointers.
    static const DpiCalls calls = [] {
        DpiCalls c;
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        Find(user32, "GetDpiForWindow", c.dpiForWindow);
        Find(user32, "GetDpiForSystem", c.dpiForSystem);
        Find(user32, "GetSystemMetricsForDpi", c.metricForDpi);
        Find(user32, "AdjustWindowRectExForDpi", c.adjustForDpi);
        return c;
    }();
    return calls;
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // A missing screen DC or a zero answer falls back to kDesignDpi.
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

UINT SystemDpi() {
    const UINT dpi = Calls().dpiForSystem ? Calls().dpiForSystem() : 0;
    return dpi ? dpi : ScreenDpi();
}

UINT WindowDpi(HWND hwnd) {
    // A null window or a missing GetDpiForWindow gives the system DPI.
    const UINT dpi = Calls().dpiForWindow && hwnd ? Calls().dpiForWindow(hwnd) : 0;
    return dpi ? dpi : SystemDpi();
}

RECT ScaleToDpi(const RECT& design, UINT dpi) {
    return RECT{ScaleToDpi(design.left, dpi), ScaleToDpi(design.top, dpi), ScaleToDpi(design.right, dpi),
                ScaleToDpi(design.bottom, dpi)};
}

int SystemMetricAt(int index, UINT dpi) {
    return Calls().metricForDpi ? Calls().metricForDpi(index, dpi) : GetSystemMetrics(index);
}

RECT OuterForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    RECT r = client;
    if (!(Calls().adjustForDpi && Calls().adjustForDpi(&r, style, FALSE, exStyle, dpi))) {
        // The failed call may have changed r, so the client rect is taken again before the older
        // call, which works at the system's DPI.
        r = client;
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    }
    return r;
}

GuiFont::GuiFont(UINT dpi) : font_(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), owned_(false) {
    // The stock font is made at the system's DPI.
    const UINT stockDpi = SystemDpi();
    LOGFONTW lf{};
    if (dpi == stockDpi || !GetObjectW(font_, sizeof lf, &lf)) return;
    // MulDiv scales from the stock DPI to the one asked for: a height of -12 at 96 becomes -18 at
    // 144.
    lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(stockDpi));
    lf.lfWidth = MulDiv(lf.lfWidth, static_cast<int>(dpi), static_cast<int>(stockDpi));
    if (HFONT scaled = CreateFontIndirectW(&lf)) {
        font_ = scaled;
        owned_ = true;
    }
}

GuiFont::~GuiFont() {
    // The stock font is never deleted, only the scaled copy this object created.
    if (owned_) DeleteObject(font_);
}

}  // namespace marvek

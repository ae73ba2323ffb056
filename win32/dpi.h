// The window's DPI and what follows from it: design pixels (96 to the inch) scaled to the
// screen, whole-pixel line widths, system metrics, frames and the default GUI font at that DPI.
// Windows before 10 lack the per-window calls; there the system's DPI stands in, which is the
// only one such a system gives a program.
#pragma once

#include <windows.h>

namespace marvek {

inline constexpr UINT kDesignDpi = 96;

UINT WindowDpi(HWND hwnd);
UINT SystemDpi();

// A length of the design scaled to dpi, rounded to the nearest pixel.
inline int ScaleToDpi(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), kDesignDpi); }
// A design edge, rather than a width, so that controls side by side keep their gaps.
RECT ScaleToDpi(const RECT& design, UINT dpi);
// How wide a 1-pixel line of the look is: whole pixels only, as the system's themes draw their
// borders, so a line never blurs into two half-tones (1 at 144 DPI, 2 at 192).
inline int LineWidthAt(UINT dpi) { return dpi < kDesignDpi ? 1 : static_cast<int>(dpi / kDesignDpi); }

int SystemMetricAt(int index, UINT dpi);
// The outer rectangle of a window whose client area is client, at dpi.
RECT OuterForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);

// The default GUI font at a DPI: the stock font itself where that is its DPI, else a font of its
// own made from the stock one's description.
class GuiFont {
public:
    explicit GuiFont(UINT dpi);
    ~GuiFont();
    GuiFont(const GuiFont&) = delete;
    GuiFont& operator=(const GuiFont&) = delete;
    HFONT get() const { return font_; }

private:
    HFONT font_;
    bool owned_;
};

}  // namespace marvek

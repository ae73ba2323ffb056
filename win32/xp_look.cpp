#include "win32/xp_look.h"

#include <commctrl.h>

#include <algorithm>
#include <span>
#include <cwchar>
#include <string>

#include "win32/dpi.h"
#include "window/xp_colours.h"

namespace marvek {
namespace {

constexpr COLORREF Rgb(XpColour c) { return RGB(c.red, c.green, c.blue); }

constexpr COLORREF kDisabledFace = Rgb(kXpDisabledFace);
constexpr COLORREF kText = Rgb(kXpText);

constexpr UINT_PTR kButtonLook = 0x58504C42;  // the subclass ids, "XPLB" and "XPLE"
constexpr UINT_PTR kEditLook = 0x58504C45;

int g_scheme = 0;
HHOOK g_hook = nullptr;

bool IsOn(std::int32_t scheme) { return scheme >= 1 && scheme <= 3; }
const XpScheme& Colours() { return kXpSchemes[g_scheme - 1]; }

COLORREF Darker20(COLORREF c) {
    return RGB(std::max(GetRValue(c) - 0x20, 0), std::max(GetGValue(c) - 0x20, 0), std::max(GetBValue(c) - 0x20, 0));
}

COLORREF Mix(COLORREF a, COLORREF b, double weightA) {
    const double v = 1.0 - weightA;
    return RGB(static_cast<int>(GetRValue(a) * weightA + GetRValue(b) * v + 0.5),
               static_cast<int>(GetGValue(a) * weightA + GetGValue(b) * v + 0.5),
               static_cast<int>(GetBValue(a) * weightA + GetBValue(b) * v + 0.5));
}

void Fill(HDC dc, int x, int y, int w, int h, COLORREF c) {
    if (w <= 0 || h <= 0) return;
    const RECT r{x, y, x + w, y + h};
    SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// A ring t pixels thick (the look's line at the DPI) along the inside of r, its t x t corners
// included or left out.
void Ring(HDC dc, const RECT& r, COLORREF c, int t, bool corners = true) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const int cut = corners ? 0 : t;
    Fill(dc, r.left + cut, r.top, w - 2 * cut, t, c);
    Fill(dc, r.left + cut, r.bottom - t, w - 2 * cut, t, c);
    Fill(dc, r.left, r.top + t, t, h - 2 * t, c);
    Fill(dc, r.right - t, r.top + t, t, h - 2 * t, c);
}

void Corners(HDC dc, const RECT& r, COLORREF c, int t) {
    for (const POINT& p : {POINT{r.left, r.top}, POINT{r.right - t, r.top}, POINT{r.left, r.bottom - t},
                           POINT{r.right - t, r.bottom - t}})
        Fill(dc, p.x, p.y, t, t, c);
}

RECT Inset(const RECT& r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

COLORREF At(std::span<const XpStop> stops, double t) {
    if (t <= stops[0].at) return Rgb(stops[0].colour);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            return Mix(Rgb(stops[i].colour), Rgb(stops[i - 1].colour), span > 0 ? (t - stops[i - 1].at) / span : 1.0);
        }
    }
    return Rgb(stops.back().colour);
}

// Rows of a vertical gradient over [x, x + w) x [top, bottom).
void Gradient(HDC dc, int x, int w, int top, int bottom, std::span<const XpStop> stops) {
    const int h = bottom - top;
    for (int y = top; y < bottom; ++y) Fill(dc, x, y, w, 1, At(stops, h > 1 ? double(y - top) / (h - 1) : 0.0));
}

struct ButtonState {
    bool hot = false;
};

// A dotted rectangle: every other dot along the perimeter, a dot t x t pixels.
void FocusDots(HDC dc, const RECT& r, int t) {
    const int w = (r.right - r.left) / t - 1, h = (r.bottom - r.top) / t - 1;
    auto dot = [&](int x, int y) { Fill(dc, r.left + x * t, r.top + y * t, t, t, kText); };
    for (int x = 0; x <= w; ++x) {
        if (x % 2 == 0) dot(x, 0);
        if ((x + h) % 2 == 0) dot(x, h);
    }
    for (int y = 1; y < h; ++y) {
        if (y % 2 == 0) dot(0, y);
        if ((y + w) % 2 == 0) dot(w, y);
    }
}

void DrawButton(HWND button, HDC dc, const ButtonState& state) {
    RECT r;
    GetClientRect(button, &r);
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    const bool enabled = IsWindowEnabled(button);
    const LRESULT s = SendMessageW(button, BM_GETSTATE, 0, 0);
    const bool pressed = s & BST_PUSHED;
    const bool checked = s & BST_CHECKED;
    const bool focused = GetFocus() == button;
    const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
    const COLORREF border = enabled ? Rgb(Colours().buttonBorder) : Darker20(faceColour);
    const int t = LineWidthAt(WindowDpi(button));

    // The parent's button background first, as the platform's own button does.
    HWND parent = GetParent(button);
    HBRUSH back = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(button)))
                         : nullptr;
    FillRect(dc, &r, back ? back : GetSysColorBrush(COLOR_BTNFACE));
    Ring(dc, r, faceColour, t, false);
    const RECT inner = Inset(r, t);
    const RECT face = Inset(r, 2 * t);
    const int fw = face.right - face.left, fh = face.bottom - face.top;
    if (fw > 0 && fh > 0) {
        if (!enabled) {
            Fill(dc, face.left, face.top, fw, fh, kDisabledFace);
        } else {
            const XpFace f = XpButtonFace(
                {.pressed = pressed, .hot = state.hot, .checked = checked, .focused = focused, .isDefault = isDefault});
            Gradient(dc, face.left, fw, face.top, face.bottom, f.gradient);
            if (!f.glow.empty() && fw > 4 * t && fh > 4 * t) {
                const auto row = [&f](std::size_t i) { return Rgb(f.glow[i].colour); };
                const std::size_t last = f.glow.size() - 1;
                Gradient(dc, face.left, 2 * t, face.top, face.bottom, f.glow);
                Gradient(dc, face.right - 2 * t, 2 * t, face.top, face.bottom, f.glow);
                Fill(dc, face.left + t, face.top, fw - 2 * t, t, row(0));
                Fill(dc, face.left + 2 * t, face.top + t, fw - 4 * t, t, row(1));
                Fill(dc, face.left + 2 * t, face.bottom - 2 * t, fw - 4 * t, t, row(last - 1));
                Fill(dc, face.left + t, face.bottom - t, fw - 2 * t, t, row(last));
            }
        }
    }
    // The border with its corner pixels rounded off: blended towards the ring outside and the
    // face inside, so the corner reads as a curve.
    Ring(dc, inner, border, t, false);
    Corners(dc, inner, Mix(border, faceColour, 0.3), t);
    if (fw > 2 * t && fh > 2 * t) Corners(dc, face, Mix(border, enabled ? RGB(255, 255, 255) : kDisabledFace, 0.45), t);
    if (enabled && focused && fw > 4 * t && fh > 4 * t) FocusDots(dc, Inset(face, t), t);

    // The label, in the button's font, aligned as its style says; one pixel right and down
    // while pressed.
    const int length = GetWindowTextLengthW(button);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(button, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    RECT content = Inset(face, t);
    if (pressed) OffsetRect(&content, t, t);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    UINT flags = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    const LONG h = style & BS_CENTER;
    flags |= h == BS_LEFT ? DT_LEFT : h == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    if (SendMessageW(button, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) flags |= DT_HIDEPREFIX;
    RECT measured = content;
    DrawTextW(dc, text.c_str(), length, &measured, flags | DT_CALCRECT);
    const LONG textHeight = measured.bottom - measured.top;
    const LONG v = style & BS_VCENTER;
    if (v == BS_TOP) {
    } else if (v == BS_BOTTOM) {
        content.top = content.bottom - textHeight;
    } else {
        content.top += (content.bottom - content.top - textHeight) / 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Rgb(enabled ? kXpText : kXpDisabledText));
    DrawTextW(dc, text.c_str(), length, &content, flags);
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK ButtonLook(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* state = reinterpret_cast<ButtonState*>(data);
    if (!XpLookOn()) {
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PAINTSTRUCT ps;
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
        DrawButton(hwnd, dc, *state);
        if (msg == WM_PAINT) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (!state->hot) {
            state->hot = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        state->hot = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        RemovePropW(hwnd, L"MarvekXpLook");
        RemoveWindowSubclass(hwnd, ButtonLook, kButtonLook);
        delete state;
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    // Changes of state the button may draw straight away, outside WM_PAINT: drawn again in the
    // look when the queue is next empty.
    switch (msg) {
    case BM_SETSTATE: case BM_SETCHECK: case BM_SETSTYLE: case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE:
    case WM_SETTEXT: case WM_UPDATEUISTATE:
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    }
    return r;
}

// The platform's EDIT, where one is made: its thin edge drawn in the scheme's colours.
LRESULT CALLBACK EditLook(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NCDESTROY) {
        RemovePropW(hwnd, L"MarvekXpLook");
        RemoveWindowSubclass(hwnd, EditLook, kEditLook);
    }
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    if (msg == WM_NCPAINT && XpLookOn()) DrawXpEditBorder(hwnd);
    return r;
}

bool ClassIs(HWND hwnd, const wchar_t* name) {
    wchar_t cls[64];
    return GetClassNameW(hwnd, cls, 64) && _wcsicmp(cls, name) == 0;
}

// Which controls take the look: push buttons with text (not a picture, and not a bare child
// with a tab stop and nothing else) and edit boxes not inside an IP-address control.
void Attach(HWND hwnd) {
    // Marked once it has the look, since comctl32 exports no lookup of subclasses by name.
    constexpr wchar_t kMark[] = L"MarvekXpLook";
    if (GetPropW(hwnd, kMark)) return;
    if (ClassIs(hwnd, WC_BUTTONW)) {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        const LONG type = style & BS_TYPEMASK;
        const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
        const bool picture = style & (BS_BITMAP | BS_ICON);
        const bool bare = GetWindowTextLengthW(hwnd) == 0 && static_cast<DWORD>(style) == (WS_CHILD | WS_TABSTOP);
        if (pushLike && !picture && !bare) {
            SetPropW(hwnd, kMark, reinterpret_cast<HANDLE>(1));
            SetWindowSubclass(hwnd, ButtonLook, kButtonLook, reinterpret_cast<DWORD_PTR>(new ButtonState));
        }
    } else if (ClassIs(hwnd, WC_EDITW)) {
        HWND parent = GetParent(hwnd);
        if (!(parent && ClassIs(parent, WC_IPADDRESSW))) {
            SetPropW(hwnd, kMark, reinterpret_cast<HANDLE>(1));
            SetWindowSubclass(hwnd, EditLook, kEditLook, 0);
        }
    }
}

// Controls made later on this thread, message boxes' buttons among them, take the look as
// they are made. A button's style is final by then; its text may still come.
LRESULT CALLBACK OnCreate(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND && XpLookOn()) Attach(reinterpret_cast<HWND>(wp));
    return CallNextHookEx(g_hook, code, wp, lp);
}

BOOL CALLBACK AttachChild(HWND hwnd, LPARAM) {
    Attach(hwnd);
    return TRUE;
}

BOOL CALLBACK AttachTree(HWND hwnd, LPARAM) {
    EnumChildWindows(hwnd, AttachChild, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

}  // namespace

std::int32_t SetXpLook(std::int32_t scheme) {
    g_scheme = IsOn(scheme) ? scheme : 0;
    if (XpLookOn() && !g_hook) g_hook = SetWindowsHookExW(WH_CBT, OnCreate, nullptr, GetCurrentThreadId());
    // Controls of every window of this thread, now: with the look, or drawn as their own again.
    EnumThreadWindows(GetCurrentThreadId(), AttachTree, 0);
    return XpLookOn() ? 1 : 0;
}

bool XpLookOn() { return g_scheme != 0; }

COLORREF XpEditBorder(bool enabled) {
    return enabled && XpLookOn() ? Rgb(Colours().editBorder) : Darker20(GetSysColor(COLOR_BTNFACE));
}

COLORREF XpEditRing(bool enabled, bool readOnly) {
    return enabled && !readOnly ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE);
}

void DrawXpEditBorder(HWND box) {
    // As thick as the look's line, within the edge the box has: the platform's own box keeps a
    // thin edge at every DPI.
    RECT r, client;
    GetWindowRect(box, &r);
    GetClientRect(box, &client);
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    const int edge = std::min(origin.x - r.left, origin.y - r.top);
    const int t = std::max(1, std::min(LineWidthAt(WindowDpi(box)), edge));
    HDC dc = GetWindowDC(box);
    OffsetRect(&r, -r.left, -r.top);
    Ring(dc, r, XpEditBorder(IsWindowEnabled(box)), t);
    ReleaseDC(box, dc);
}

}  // namespace marvek

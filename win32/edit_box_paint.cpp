// The Win32 edit box's drawing: its font and room for text at the window's DPI, the lines the
// view lists drawn off screen with GDI, and its frame in the look's colours.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "win32/alloc_failure.h"
#include "win32/dpi.h"
#include "win32/edit_box.h"
#include "win32/error_box.h"
#include "win32/xp_look.h"

namespace marvek {
namespace {

// The size of a bitmap compatible with a device context: rows of whole 32-bit words.
std::int64_t BitmapBytes(HDC dc, LONG width, LONG height) {
    const std::int64_t bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    return (std::int64_t{width} * bits + 31) / 32 * 4 * height;
}

// Between the look's ring and the text, so the caret at either end stays visible; in pixels at
// the design DPI.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;

const wchar_t* Wide(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

COLORREF Mix(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// The colours a box draws with, asked of its parent as the platform's own box does.
struct Colours {
    COLORREF text, back;
    HBRUSH brush;
};

Colours ColoursOf(HWND box, HDC dc, bool readOnly) {
    const bool enabled = IsWindowEnabled(box);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(readOnly || !enabled ? COLOR_3DFACE : COLOR_WINDOW));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(box)) {
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, readOnly || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box)));
    }
    Colours c{GetTextColor(dc), GetBkColor(dc), brush};
    if (!c.brush) c.brush = GetSysColorBrush(readOnly || !enabled ? COLOR_3DFACE : COLOR_WINDOW);
    return c;
}

}  // namespace

RECT EditBox::textRect() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    r.left += line_ + marginX_;
    r.right -= line_ + marginX_;
    r.top += line_ + marginTop_;
    r.bottom -= line_;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void EditBox::fitView() {
    const RECT r = textRect();
    ctl_.setTextArea(r.right - r.left, r.bottom - r.top);
}

void EditBox::setFont(HFONT font) {
    // A new font comes with a new DPI too: the lines, margins and caret follow the window's.
    const UINT dpi = WindowDpi(hwnd_);
    const int line = line_;
    line_ = LineWidthAt(dpi);
    marginX_ = ScaleToDpi(kMarginX, dpi);
    marginTop_ = ScaleToDpi(kMarginTop, dpi);
    DWORD caret = 1;
    if (!SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &caret, 0) || caret == 0) caret = 1;
    caretWidth_ = static_cast<int>(caret) * line_;
    font_ = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (line_ != line) {
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    measure_ = std::make_shared<GdiMeasure>(font_);
    widths_ = std::make_shared<CharWidths>(measure_);
    int units = 1;
    spaceWidth_ = std::max(2, static_cast<int>(widths_->at(u" ", 0, &units)));
    ctl_.setWidths(widths_, measure_->lineHeight());
    if (ctl_.isFocused()) {
        CreateCaret(hwnd_, nullptr, caretWidth_, ctl_.lineHeight());
        ctl_.ensureLayout();
        ShowCaret(hwnd_);
    }
}

bool EditBox::caretPoint(POINT* at) const {
    const RECT r = textRect();
    double x;
    int y;
    const bool inView = ctl_.caretPoint(&x, &y);
    *at = POINT{r.left + static_cast<LONG>(x), r.top + y};
    return inView;
}

void EditBox::lineWidths(Offset line, std::u16string* shown, std::vector<int>* dx) const {
    *shown = ctl_.shownLine(line);
    dx->clear();
    const TextRef text = model().text();
    const Offset start = lines().lineStart(line), end = lines().lineEnd(line);
    for (Offset i = start; i < end;) {
        int units = 1;
        dx->push_back(static_cast<int>(std::lround(widths_->at(text, i, &units))));
        // The second unit of a pair takes no room of its own.
        if (units == 2) dx->push_back(0);
        i += units;
    }
}

void EditBox::paint(HDC dc, const RECT& dirty) {
    RECT client;
    GetClientRect(hwnd_, &client);
    const bool readOnly = isReadOnly();
    const bool enabled = IsWindowEnabled(hwnd_);
    const Colours colours = ColoursOf(hwnd_, dc, readOnly);
    FillRect(dc, &dirty, colours.brush);
    if (XpLookOn()) {
        HBRUSH ring = CreateSolidBrush(XpEditRing(enabled, readOnly));
        RECT r = client;
        for (int i = 0; i < line_; ++i, InflateRect(&r, -1, -1)) FrameRect(dc, &r, ring);
        DeleteObject(ring);
    }
    const RECT tr = textRect();
    IntersectClipRect(dc, line_, line_, client.right - line_, client.bottom - line_);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, OPAQUE);

    const COLORREF selBack = GetSysColor(COLOR_HIGHLIGHT), selText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF linkedBack = Mix(selBack, colours.back);
    const int lineHeight = ctl_.lineHeight();

    std::u16string shown;
    std::vector<int> dx;
    std::vector<int> xs;
    int y = tr.top;
    for (Offset line = ctl_.view().firstLine(); y < tr.bottom && lines().hasLine(line); ++line, y += lineHeight) {
        if (y + lineHeight <= dirty.top || y >= dirty.bottom) continue;
        lineWidths(line, &shown, &dx);
        xs.assign(1, tr.left);
        for (int w : dx) xs.push_back(xs.back() + w);
        const UINT n = static_cast<UINT>(shown.size());
        RECT lr{tr.left, y, tr.right, y + lineHeight};
        SetTextColor(dc, colours.text);
        SetBkColor(dc, colours.back);
        ExtTextOutW(dc, tr.left, y, ETO_CLIPPED, &lr, Wide(shown), n, dx.data());
        EditController::Highlight highlights[2];
        const int count = ctl_.highlightsOf(line, highlights);
        for (int i = 0; i < count; ++i) {
            const EditController::Highlight& h = highlights[i];
            SetBkColor(dc, h.selected ? selBack : linkedBack);
            SetTextColor(dc, h.selected ? selText : colours.text);
            if (h.to > h.from) {
                RECT r{xs[static_cast<std::size_t>(h.from)], y, xs[static_cast<std::size_t>(h.to)], y + lineHeight};
                ExtTextOutW(dc, tr.left, y, ETO_CLIPPED | ETO_OPAQUE, &r, Wide(shown), n, dx.data());
            }
            if (h.lineBreak) {
                RECT r{xs.back(), y, xs.back() + spaceWidth_, y + lineHeight};
                ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
            }
        }
    }
    SelectObject(dc, oldFont);
}

// Drawing: the text off screen, then the frame with the look's border.
std::optional<LRESULT> EditBox::paintMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        ctl_.ensureLayout();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        // Drawn off screen first, so a line never flickers through its background.
        const LONG width = std::max<LONG>(1, client.right), height = std::max<LONG>(1, client.bottom);
        HDC mem = CreateCompatibleDC(dc);
        SetLastError(0);
        HBITMAP bitmap = mem ? CreateCompatibleBitmap(dc, width, height) : nullptr;
        if (!bitmap) {
            // Memory that runs out is reported; any other failure leaves the box drawn straight
            // onto the screen, flicker and all.
            if (LastErrorIsMemoryShortage()) ReportAllocFailure(BitmapBytes(dc, width, height));
            if (mem) DeleteDC(mem);
            paint(dc, ps.rcPaint);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        HGDIOBJ old = SelectObject(mem, bitmap);
        paint(mem, ps.rcPaint);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_NCCALCSIZE:
        // The thin edge is as thick as the look's lines, which the system's edge is not at
        // every DPI.
        if (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_STATICEDGE) {
            RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
            InflateRect(r, -line_, -line_);
            return 0;
        }
        break;
    case WM_NCPAINT: {
        const LRESULT r = DefWindowProcW(hwnd_, msg, wp, lp);
        if (XpLookOn()) DrawXpEditBorder(hwnd_);
        return r;
    }
    }
    return std::nullopt;
}

}  // namespace marvek

/*
 * Measures text on a memory DC of its own with the font selected, so widths come from GDI without
 * using any window's DC. The destructor puts the old font back and frees the DC.
 */
#include "win32/gdi_measure.h"

#include <algorithm>

namespace marvek {

GdiMeasure::GdiMeasure(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    oldFont_ = SelectObject(dc_, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    // A linked Chinese font may be taller than the box's own: lines take room for both.
    SIZE han{};
    const wchar_t probe[] = L"Ag\u4E2D";
    GetTextExtentPoint32W(dc_, probe, 3, &han);
    // The height is the larger of the font's tmHeight and the probe string's extent, and never
    // less than 1.
    lineHeight_ = std::max<int>({1, static_cast<int>(tm.tmHeight), static_cast<int>(han.cy)});
}

GdiMeasure::~GdiMeasure() {
    SelectObject(dc_, oldFont_);
    DeleteDC(dc_);
}

int GdiMeasure::extent(const wchar_t* s, int n) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, s, n, &size);
    return size.cx;
}

double GdiMeasure::unitWidth(char16_t u) const {
    const wchar_t c = static_cast<wchar_t>(u);
    return extent(&c, 1);
}

// Expects c of at least 0x10000 and measures it as a surrogate pair; for example, 0x1F600 becomes
// 0xD83D 0xDE00.
double GdiMeasure::codePointWidth(char32_t c) const {
    const wchar_t pair[2] = {static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)),
                             static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    return extent(pair, 2);
}

}  // namespace marvek

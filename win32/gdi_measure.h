// Character widths for wrapping, measured with GDI in the font an edit box draws with.
#pragma once

#include <windows.h>

#include "editing/char_widths.h"

namespace marvek {

// Measures on a screen-compatible memory DC of its own with the font selected, so that it
// holds no window's DC. Chinese and other characters the font lacks are measured with the
// font linked in for them, as drawing shows them.
class GdiMeasure : public TextMeasure {
public:
    explicit GdiMeasure(HFONT font);
    ~GdiMeasure() override;
    GdiMeasure(const GdiMeasure&) = delete;
    GdiMeasure& operator=(const GdiMeasure&) = delete;

    double unitWidth(char16_t u) const override;
    double codePointWidth(char32_t c) const override;

    // The height of a line that holds Latin and Chinese characters alike.
    int lineHeight() const { return lineHeight_; }

private:
    int extent(const wchar_t* s, int n) const;

    HDC dc_;
    HGDIOBJ oldFont_;
    int lineHeight_ = 1;
};

}  // namespace marvek

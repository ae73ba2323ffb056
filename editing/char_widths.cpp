/*
 * Measures character widths lazily and keeps them: a 65536-entry float table covers the first
 * plane, with -1 marking a unit not measured yet, and a map covers surrogate pairs. The
 * constructor measures printable ASCII up front. slowAt serves pairs, and units that are drawn as
 * another glyph.
 */
#include "editing/char_widths.h"

#include <algorithm>
#include <cmath>

namespace marvek {

CharWidths::CharWidths(std::shared_ptr<const TextMeasure> measure)
    : measure_(std::move(measure)), table_(new float[0x10000]) {
    std::fill_n(table_.get(), 0x10000, -1.0f);
    for (char16_t u = 0x20; u < 0x7F; ++u) CharWidths::measure(u);
    auto fixed = std::make_unique<std::int32_t[]>(0x80);
    for (char16_t u = 0x20; u < 0x7F; ++u) {
        const double scaled = static_cast<double>(table_[u]) * 64;
        // One width that is not a whole number of 64ths drops the whole fixed table, so
        // asciiFixed() is null: 7.5 scales to 480 and is kept, but 7.51 scales to 480.64.
        if (scaled != std::floor(scaled) || scaled < 0 || scaled > 1e6) return;
        fixed[u] = static_cast<std::int32_t>(scaled);
    }
    fixed_ = std::move(fixed);
}

double CharWidths::measure(char16_t u) const {
    const float w = static_cast<float>(measure_->unitWidth(u));
    // table_ is a unique_ptr, so this const method can still write the floats it points to.
    table_[u] = w;
    return w;
}

double CharWidths::slowAt(std::u16string_view s, Offset i, int* units) const {
    const char16_t u = s[static_cast<std::size_t>(i)];
    // A high surrogate counts as a pair only when a low one follows inside s; a lone one takes one
    // unit and is drawn as U+FFFD.
    if (IsHighSurrogate(u) && i + 1 < Size(s) && IsLowSurrogate(s[static_cast<std::size_t>(i) + 1])) {
        *units = 2;
        const char32_t code = CodePointOf(u, s[static_cast<std::size_t>(i) + 1]);
        auto it = pairs_.find(code);
        if (it != pairs_.end()) return it->second;
        const float w = static_cast<float>(measure_->codePointWidth(code));
        pairs_.emplace(code, w);
        return w;
    }
    *units = 1;
    // The width is cached under the glyph that is drawn, so a tab reads the space's entry.
    const char16_t shown = ShownUnit(u);
    const float w = table_[shown];
    return w >= 0 ? w : measure(shown);
}

}  // namespace marvek

// Widths of characters as line wrapping adds them up, measured by the front end.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "editing/box_text.h"
#include "editing/control_pictures.h"
#include "editing/utf16.h"

namespace marvek {

// How wide a character is in the font a box draws with. Implemented by each front end over
// its own font machinery; wrapping asks only this.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The advance of one character of the first plane, drawn alone.
    virtual double unitWidth(char16_t u) const = 0;
    // The advance of a character beyond the first plane.
    virtual double codePointWidth(char32_t c) const = 0;
};

// Looked up once per character and kept, so wrapping a long text costs a table lookup per
// character instead of a call into the font machinery.
class CharWidths {
public:
    explicit CharWidths(std::shared_ptr<const TextMeasure> measure);

    // Width of the character at s[i] as drawn; *units is 2 for a surrogate pair, else 1.
    double at(TextRef s, Offset i, int* units) const {
        if (s.isCompact()) {
            *units = 1;
            return atByte(static_cast<unsigned char>(s.bytes()[static_cast<std::size_t>(i)]));
        }
        return atUnits(s.units(), i, units);
    }
    // The same for code units.
    double atUnits(std::u16string_view s, Offset i, int* units) const {
        const char16_t u = s[static_cast<std::size_t>(i)];
        if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x2028) || (u > 0x2029 && !IsSurrogate(u))) {
            *units = 1;
            const float w = table_[u];
            return w >= 0 ? w : measure(u);
        }
        return slowAt(s, i, units);
    }
    // The same for an ASCII character kept as a byte.
    double atByte(unsigned char b) const {
        if (b >= 0x20 && b < 0x7F) return table_[b];
        const char16_t u = b;
        int units = 1;
        return slowAt(std::u16string_view(&u, 1), 0, &units);
    }

    // Widths of the printable ASCII characters, measured up front: wrapping a listing reads
    // nothing else.
    const float* ascii() const { return table_.get(); }
    // The same in 64ths, when every one of them is a whole number of 64ths (as the fonts'
    // advances are); null otherwise.
    const std::int32_t* asciiFixed() const { return fixed_ ? fixed_.get() : nullptr; }

private:
    double measure(char16_t u) const;
    double slowAt(std::u16string_view s, Offset i, int* units) const;

    std::shared_ptr<const TextMeasure> measure_;
    std::unique_ptr<float[]> table_;  // -1: not measured yet
    std::unique_ptr<std::int32_t[]> fixed_;
    mutable std::unordered_map<char32_t, float> pairs_;
};

}  // namespace marvek

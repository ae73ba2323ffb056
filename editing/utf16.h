// The text of an edit box: UTF-16 code units, as both platforms' toolkits hold text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/ascii.h"

namespace marvek {

// An offset or a count of code units in a box's text: a signed 64-bit count, spelled as the
// toolkits spell their own offsets so that both meet without casts.
using Offset = long long;
static_assert(sizeof(Offset) >= sizeof(std::size_t));

constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
constexpr char32_t CodePointOf(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

inline Offset Size(std::u16string_view s) { return static_cast<Offset>(s.size()); }

// Walks a box's text by characters, as every code page encodes it, up to its first U+0000 (a
// Text ends at its zero byte): ascii with four ASCII characters in a row, which are their own
// bytes, character with each other character's code point, a lone surrogate's as '?'.
template <typename Ascii, typename Character>
void ForEachCharacter(std::u16string_view text, Ascii&& ascii, Character&& character) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end) {
        if (end - p >= 4 && FourAscii(p)) {
            ascii(p);
            p += 4;
            continue;
        }
        const char16_t u = *p++;
        if (u == 0) return;
        if (!IsSurrogate(u)) {
            character(char32_t{u});
        } else if (IsHighSurrogate(u) && p < end && IsLowSurrogate(*p)) {
            character(CodePointOf(u, *p));
            ++p;
        } else {
            character(U'?');
        }
    }
}

}  // namespace marvek

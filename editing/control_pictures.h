// What is drawn or quoted for a code unit that has no glyph of its own.
#pragma once

#include "editing/utf16.h"

namespace marvek {

// Control characters 00 to 1F and 7F as their control pictures (U+2400 to U+241F, U+2421);
// every other code unit as itself.
constexpr char16_t ControlPicture(char16_t u) {
    if (u < 0x20) return static_cast<char16_t>(0x2400 + u);
    if (u == 0x7F) return 0x2421;
    return u;
}

// What an edit box draws for a code unit of its text: breaks are never drawn and a tab looks
// like a space; other control characters, the Unicode line and paragraph separators (which
// would end a laid-out line early) and broken surrogates get a visible glyph of their own.
constexpr char16_t ShownUnit(char16_t u) {
    if (u == u'\t') return u' ';
    if (u == 0x2028 || u == 0x2029) return 0x21B5;
    if (IsSurrogate(u)) return 0xFFFD;
    return ControlPicture(u);
}

// Whether ShownUnit changes the unit, leaving a surrogate pair aside.
constexpr bool HasOwnPicture(char16_t u) { return u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029; }

}  // namespace marvek

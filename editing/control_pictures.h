// What is drawn or quoted for a code unit that has no glyph of its own.
#pragma once

namespace marvek {

// Control characters 00 to 1F and 7F as their control pictures (U+2400 to U+241F, U+2421);
// every other code unit as itself.
constexpr char16_t ControlPicture(char16_t u) {
    if (u < 0x20) return static_cast<char16_t>(0x2400 + u);
    if (u == 0x7F) return 0x2421;
    return u;
}

}  // namespace marvek

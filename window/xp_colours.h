// The colours of the XP-like look, one table for both front ends: each draws with its own
// toolkit from these values.
#pragma once

#include <cstdint>

namespace marvek {

struct XpColour {
    std::uint8_t red, green, blue;
};

// The edit boxes' border and the push buttons' border of each scheme, 1 to 3.
struct XpScheme {
    XpColour editBorder;
    XpColour buttonBorder;
};
inline constexpr XpScheme kXpSchemes[] = {
    {{123, 158, 189}, {0, 60, 115}},   // 1
    {{164, 185, 127}, {55, 98, 6}},    // 2
    {{198, 197, 215}, {0, 60, 116}},   // 3
};

inline constexpr XpColour kXpDisabledFace{245, 244, 234};
inline constexpr XpColour kXpDisabledText{165, 162, 148};
inline constexpr XpColour kXpText{0, 0, 0};

}  // namespace marvek

// The colours of the XP-like look, one table for both front ends: each draws with its own
// toolkit from these values, and takes a push button's face from its state here.
#pragma once

#include <cstdint>
#include <span>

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

// A colour at a place of a vertical gradient, 0 at the top and 1 at the bottom.
struct XpStop {
    double at;
    XpColour colour;
};

// An enabled push button's face: a vertical gradient over it, and for some states a glow two
// lines wide along its edges, whose rows from the top and from the bottom take the first two
// and the last two colours. No glow: empty.
struct XpFace {
    std::span<const XpStop> gradient;
    std::span<const XpStop> glow;
};

struct XpButtonState {
    bool pressed = false;
    bool hot = false;  // under the mouse
    bool checked = false;
    bool focused = false;
    bool isDefault = false;
};

namespace xp_faces {
inline constexpr XpStop kNormal[] = {
    {0.0, {255, 255, 255}}, {0.6, {245, 244, 239}}, {0.85, {236, 235, 230}}, {1.0, {214, 208, 197}}};
inline constexpr XpStop kPressed[] = {{0.0, {200, 195, 183}}, {0.25, {220, 217, 208}}, {1.0, {240, 239, 234}}};
inline constexpr XpStop kChecked[] = {{0.0, {214, 210, 199}}, {0.3, {230, 228, 221}}, {1.0, {246, 245, 241}}};
inline constexpr XpStop kHotGlow[] = {
    {0.0, {255, 240, 207}}, {0.2, {253, 216, 137}}, {0.8, {248, 178, 48}}, {1.0, {229, 151, 0}}};
inline constexpr XpStop kFocusGlow[] = {
    {0.0, {206, 231, 255}}, {0.2, {188, 212, 246}}, {0.8, {137, 173, 228}}, {1.0, {105, 130, 238}}};
}  // namespace xp_faces

// Pressed wins over the mouse above it, that over checked, that over the focus, which the
// default button shows too.
constexpr XpFace XpButtonFace(const XpButtonState& s) {
    using namespace xp_faces;
    if (s.pressed) return {kPressed, {}};
    if (s.hot) return {kNormal, kHotGlow};
    if (s.checked) return {kChecked, {}};
    if (s.focused || s.isDefault) return {kNormal, kFocusGlow};
    return {kNormal, {}};
}

}  // namespace marvek

/*
 * Decides which keys the window handles before the focused control sees them. RouteWindowKey turns
 * a key press into a KeyRoute from the controls' current flags, with the Tab and Enter helpers
 * below, and TakeWindowKey carries that route out through the front end's callbacks. Nothing is
 * kept between presses.
 */
#include "window/window_keys.h"

#include <algorithm>

namespace marvek {

std::vector<std::size_t> TabOrder(std::span<const KeyedControl> controls) {
    std::vector<std::size_t> order;
    // Counting down from the last index gives the reverse of description order; an empty span adds
    // nothing.
    for (std::size_t i = controls.size(); i-- > 0;) {
        const KeyedControl& c = controls[i];
        if (c.tabStop && c.visible && c.enabled) order.push_back(i);
    }
    return order;
}

namespace {

KeyRoute Tab(bool back, std::span<const KeyedControl> controls, std::optional<std::size_t> focus) {
    // Rebuilt on every key press from the controls' state as it is now.
    const std::vector<std::size_t> order = TabOrder(controls);
    // No control can take the focus, so Tab is swallowed instead of reaching the focused control.
    if (order.empty()) return {KeyRoute::Kind::Consumed};
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    const auto it = focus ? std::find(order.begin(), order.end(), *focus) : order.end();
    std::ptrdiff_t i = it == order.end() ? -1 : it - order.begin();
    // A focus missing from the order starts at its first stop, or its last for Shift+Tab;
    // otherwise it wraps: with n = 3, back from 0 gives (0 + 3 - 1) % 3 = 2.
    i = i < 0 ? (back ? n - 1 : 0) : (back ? (i + n - 1) % n : (i + 1) % n);
    return {KeyRoute::Kind::Focus, order[static_cast<std::size_t>(i)]};
}

KeyRoute Enter(std::span<const KeyedControl> controls, std::optional<std::size_t> focus) {
    // An index past the controls counts as no focus.
    const bool focusValid = focus && *focus < controls.size();
    if (focusValid && controls[*focus].takesEnter) return {};
    if (focusValid && controls[*focus].defaultButton && controls[*focus].enabled)
        return {KeyRoute::Kind::Click, *focus};
    // Otherwise the first enabled default button in description order is clicked.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].defaultButton && controls[i].enabled) return {KeyRoute::Kind::Click, i};
    return {};
}

}  // namespace

KeyRoute RouteWindowKey(KeyPress key, std::span<const KeyedControl> controls, std::optional<std::size_t> focus) {
    if (key.ctrlOrAlt) return {};
    switch (key.key) {
    case WindowKey::Tab:
        return Tab(key.shift, controls, focus);
    case WindowKey::Enter:
        // Shift+Enter always reaches the focused control.
        if (!key.shift) return Enter(controls, focus);
        return {};
    case WindowKey::Other:
        break;
    }
    // Esc and F1 have no meaning here; they and every other key go to the focused control.
    return {};
}

bool TakeWindowKey(KeyPress key, std::span<const KeyedControl> controls, std::optional<std::size_t> focus,
                   const KeyedWindow& window) {
    const KeyRoute route = RouteWindowKey(key, controls, focus);
    switch (route.kind) {
    case KeyRoute::Kind::ToControl:
        return false;
    case KeyRoute::Kind::Consumed:
        return true;
    case KeyRoute::Kind::Focus:
        // Shift tells the front end the move went backwards.
        window.focus(route.control, key.shift);
        return true;
    case KeyRoute::Kind::Click:
        window.click(route.control);
        return true;
    }
    return false;
}

}  // namespace marvek

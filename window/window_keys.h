// The keys the window handles before the focused control sees them: Tab moves the focus along
// the Tab order, Enter clicks the default button unless an edit box takes it as a line break.
// Both front ends ask these rules with the state of their controls and do what they answer.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace marvek {

// A control as the key rules see it, at its place in the description.
struct KeyedControl {
    bool tabStop = false;
    bool visible = false;
    bool enabled = false;
    bool defaultButton = false;
    bool takesEnter = false;  // an edit box that inserts a line break
};

enum class WindowKey { Tab, Enter, Other };

struct KeyPress {
    WindowKey key = WindowKey::Other;
    bool shift = false;
    bool ctrlOrAlt = false;  // Ctrl, Alt or a platform's like key held
};

struct KeyRoute {
    enum class Kind {
        ToControl,  // the focused control gets the key unchanged
        Consumed,   // nothing happens and nobody gets the key
        Focus,      // the focus moves to `control`
        Click,      // `control` is clicked, as by the mouse
    };
    Kind kind = Kind::ToControl;
    std::size_t control = 0;  // index in description order
};

// The Tab stops that are visible and enabled, as indices in description order. Every Tab-order
// key is 0, so the order is the reverse of the description's.
std::vector<std::size_t> TabOrder(std::span<const KeyedControl> controls);

// What a key press does. `focus` is the focused control's index, none when the window itself
// holds the focus.
KeyRoute RouteWindowKey(KeyPress key, std::span<const KeyedControl> controls, std::optional<std::size_t> focus);

// What the window does with a key its rules take, by control index.
struct KeyedWindow {
    std::function<void(std::size_t control, bool backwards)> focus;
    std::function<void(std::size_t control)> click;
};
// Routes the key and does what the route says. Whether the window took the key; if not, the
// focused control gets it.
bool TakeWindowKey(KeyPress key, std::span<const KeyedControl> controls, std::optional<std::size_t> focus,
                   const KeyedWindow& window);

}  // namespace marvek

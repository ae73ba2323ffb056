// A choice of one among a few, offered as a submenu at the end of an edit box's context menu
// and as a plain popup elsewhere. The box needs nothing of what the choice is about: the
// labels, which one holds now, and what choosing one does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace marvek {

struct ChoiceMenu {
    std::u16string title;               // the submenu's caption
    std::vector<std::u16string> items;  // in the order shown
    std::function<std::size_t()> current;  // the item checked, read each time the menu opens
    std::function<void(std::size_t)> choose;

    // A submenu whose lines are made each time it opens, from what the window holds then
    // (null: `items` hold). Lines that only tell cannot be chosen; none is checked.
    struct Lines {
        std::vector<std::u16string> items;
        bool choosable = true;
    };
    std::function<Lines()> make;
    // Whether the submenu can be opened now; null: always.
    std::function<bool()> enabled;
};

}  // namespace marvek

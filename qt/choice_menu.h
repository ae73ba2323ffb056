// A ChoiceMenu as Qt menu items: one checkable item per choice, the current one checked.
#pragma once

#include <memory>

#include "editing/choice_menu.h"

class QMenu;

namespace marvek {

// Adds the choice's items to menu; the item chosen runs the choice.
void AddChoiceItems(QMenu& menu, std::shared_ptr<const ChoiceMenu> choice);
// A submenu titled as the choice, at the end of menu.
void AddChoiceSubmenu(QMenu& menu, std::shared_ptr<const ChoiceMenu> choice);

}  // namespace marvek

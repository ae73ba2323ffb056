// A ChoiceMenu as Win32 menu items: one radio item per choice, the current one checked, their
// commands numbered from a first id the caller keeps free.
#pragma once

#include <windows.h>

#include <cstddef>

#include "editing/choice_menu.h"

namespace marvek {

// The items, with the commands first, first + 1, ...
void AppendChoiceItems(HMENU menu, const ChoiceMenu& choice, UINT first);
// The items as a submenu titled as the choice; DestroyMenu of menu destroys it too. A choice
// whose lines are made on opening makes them now. How many commands it took.
std::size_t AppendChoiceSubmenu(HMENU menu, const ChoiceMenu& choice, UINT first);
// Runs the choice when command is one of its count items; false when it is none of them.
bool RunChoice(const ChoiceMenu& choice, UINT command, UINT first, std::size_t count);
inline bool RunChoice(const ChoiceMenu& choice, UINT command, UINT first) {
    return RunChoice(choice, command, first, choice.items.size());
}

}  // namespace marvek

// A ChoiceMenu as Win32 menu items: one radio item per choice, the current one checked, their
// commands numbered from a first id the caller keeps free.
#pragma once

#include <windows.h>

#include "editing/choice_menu.h"

namespace marvek {

// The items, with the commands first, first + 1, ...
void AppendChoiceItems(HMENU menu, const ChoiceMenu& choice, UINT first);
// The items as a submenu titled as the choice; DestroyMenu of menu destroys it too.
void AppendChoiceSubmenu(HMENU menu, const ChoiceMenu& choice, UINT first);
// Runs the choice when command is one of its items; false when it is none of them.
bool RunChoice(const ChoiceMenu& choice, UINT command, UINT first);

}  // namespace marvek

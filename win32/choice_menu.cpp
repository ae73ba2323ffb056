/*
 * Puts a ChoiceMenu's choices into Win32 menus, either as radio items or as a submenu whose lines
 * may be made as it opens. Command ids run on from a first id, and a chosen command is mapped back
 * to the choice's index.
 */
#include "win32/choice_menu.h"

#include <string>

namespace marvek {
namespace {
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

void AppendChoiceItems(HMENU menu, const ChoiceMenu& choice, UINT first) {
    // Without a current callback, current equals the item count, which matches no index, so no
    // item is checked.
    const std::size_t current = choice.current ? choice.current() : choice.items.size();
    for (std::size_t i = 0; i < choice.items.size(); ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        item.fType = MFT_STRING | MFT_RADIOCHECK;
        item.fState = i == current ? MFS_CHECKED : MFS_UNCHECKED;
        item.wID = first + static_cast<UINT>(i);
        std::wstring label = Wide(choice.items[i]);
        item.dwTypeData = label.data();
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &item);
    }
}

std::size_t AppendChoiceSubmenu(HMENU menu, const ChoiceMenu& choice, UINT first) {
    const bool enabled = !choice.enabled || choice.enabled();
    HMENU sub = CreatePopupMenu();
    if (!sub) return 0;
    std::size_t count = choice.items.size();
    if (!choice.make) {
        AppendChoiceItems(sub, choice, first);
    } else if (enabled) {
        const ChoiceMenu::Lines lines = choice.make();
        // Lines that cannot be chosen are grayed and count as zero commands, so RunChoice turns
        // their ids down.
        count = lines.choosable ? lines.items.size() : 0;
        for (std::size_t i = 0; i < lines.items.size(); ++i)
            AppendMenuW(sub, MF_STRING | (lines.choosable ? MF_ENABLED : MF_GRAYED), first + static_cast<UINT>(i),
                        Wide(lines.items[i]).c_str());
    }
    AppendMenuW(menu, MF_POPUP | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), reinterpret_cast<UINT_PTR>(sub),
                Wide(choice.title).c_str());
    return count;
}

bool RunChoice(const ChoiceMenu& choice, UINT command, UINT first, std::size_t count) {
    // The first test keeps the unsigned subtraction from wrapping. With first 100 and count 3,
    // command 102 runs choice 2 and command 103 gives false.
    if (command < first || command - first >= count) return false;
    if (choice.choose) choice.choose(command - first);
    return true;
}

}  // namespace marvek

#include "win32/choice_menu.h"

#include <string>

namespace marvek {
namespace {
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

void AppendChoiceItems(HMENU menu, const ChoiceMenu& choice, UINT first) {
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

void AppendChoiceSubmenu(HMENU menu, const ChoiceMenu& choice, UINT first) {
    HMENU sub = CreatePopupMenu();
    if (!sub) return;
    AppendChoiceItems(sub, choice, first);
    AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), Wide(choice.title).c_str());
}

bool RunChoice(const ChoiceMenu& choice, UINT command, UINT first) {
    if (command < first || command - first >= choice.items.size()) return false;
    if (choice.choose) choice.choose(command - first);
    return true;
}

}  // namespace marvek

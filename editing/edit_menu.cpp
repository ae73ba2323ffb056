#include "editing/edit_menu.h"

#include "words/words.h"

namespace marvek {

namespace {

struct Item {
    EditAction action;
    Msg label;
};

// The access keys are those of the Windows edit control; the Chinese, Japanese and Korean
// labels put them in parentheses after the word, as those systems' menus do.
constexpr Item kItems[] = {
    {EditAction::Undo, Msg::menu_undo},     {EditAction::Redo, Msg::menu_redo},
    {EditAction::Cut, Msg::menu_cut},       {EditAction::Copy, Msg::menu_copy},
    {EditAction::Paste, Msg::menu_paste},   {EditAction::Delete, Msg::menu_delete},
    {EditAction::SelectAll, Msg::menu_select_all},
};

}  // namespace

std::u16string_view EditMenuLabel(EditAction action, Language language) {
    for (const Item& item : kItems)
        if (item.action == action) return Word(item.label, language);
    return {};
}

std::u16string EditMenuText(EditAction action, Language language, EditPlatform platform) {
    std::u16string text(EditMenuLabel(action, language));
    // Delete shows no key, as in the platforms' own menus: the key deletes a character as well.
    const std::u16string keys = action == EditAction::Delete ? std::u16string() : ChordText(ShortcutOf(action, platform));
    if (!text.empty() && !keys.empty()) text += u'\t' + keys;
    return text;
}

}  // namespace marvek

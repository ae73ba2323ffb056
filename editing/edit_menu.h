// The context menu of an edit box in the user's language, one table for every front end:
// a toolkit's own translations do not reach a box of the program's own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editing/edit_keys.h"

namespace marvek {

enum class MenuLanguage : std::uint8_t { English, SimplifiedChinese, TraditionalChinese };

// The language of a locale name as Linux ("zh_TW.UTF-8", "zh_CN.GB2312@euro") or Windows
// ("zh-TW", "zh-Hant-HK") write it. Chinese with the Traditional script, or of Taiwan, Hong
// Kong or Macau, is Traditional; any other Chinese is Simplified; anything else English.
MenuLanguage MenuLanguageOf(std::string_view locale);

// The locale that the user's messages follow on Linux, from the environment as gettext reads
// it: the first entry of LANGUAGE, then LC_ALL, LC_MESSAGES, LANG; an empty variable counts
// as unset. LANGUAGE is passed over where the others leave the plain C locale, as gettext
// does. `getenv` reads one variable, null when unset.
std::string MessagesLocale(const std::function<const char*(const char*)>& getenv);

// The items, in order; None is a separator. The same as the platforms' own edit controls offer.
inline constexpr EditAction kEditMenu[] = {
    EditAction::Undo, EditAction::Redo, EditAction::None, EditAction::Cut, EditAction::Copy,
    EditAction::Paste, EditAction::Delete, EditAction::None, EditAction::SelectAll,
};

// The item's label with "&" before its access key; empty for an action the menu lacks.
std::u16string_view EditMenuLabel(EditAction action, MenuLanguage language);
// The label, then a tab and the shortcut where the item shows one, as both toolkits' menus
// take an item's text.
std::u16string EditMenuText(EditAction action, MenuLanguage language, EditPlatform platform);

}  // namespace marvek

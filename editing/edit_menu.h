// The context menu of an edit box in the user's language, from the catalog every front end
// reads: a toolkit's own translations do not reach a box of the program's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editing/edit_keys.h"
#include "words/language.h"

namespace marvek {

// The items, in order; None is a separator. The same as the platforms' own edit controls offer.
inline constexpr EditAction kEditMenu[] = {
    EditAction::Undo, EditAction::Redo, EditAction::None, EditAction::Cut, EditAction::Copy,
    EditAction::Paste, EditAction::Delete, EditAction::None, EditAction::SelectAll,
};

// The item's label with "&" before its access key; empty for an action the menu lacks.
std::u16string_view EditMenuLabel(EditAction action, Language language = CurrentLanguage());
// The label, then a tab and the shortcut where the item shows one, as both toolkits' menus
// take an item's text.
std::u16string EditMenuText(EditAction action, Language language, EditPlatform platform);

}  // namespace marvek

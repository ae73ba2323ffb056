/*
 * Builds the code page menu from kCodePages, reading and setting the logic's code page.
 */
#include "window/code_page_menu.h"

#include "window/code_page.h"
#include "window/window_logic.h"
#include "words/words.h"

namespace marvek {

ChoiceMenu CodePageMenu(WindowLogic& logic) {
    ChoiceMenu menu;
    menu.title = Word(Msg::menu_code_page);
    for (const CodePageInfo& info : kCodePages) menu.items.push_back(Utf8ToUtf16(CodePageLabel(info.id)));
    // Captures logic by reference, so logic must outlive the menu; a code page not listed checks
    // the first item.
    menu.current = [&logic] {
        for (std::size_t i = 0; i < kCodePages.size(); ++i)
            if (kCodePages[i].id == logic.codePage()) return i;
        return std::size_t{0};
    };
    menu.choose = [&logic](std::size_t i) {
        if (i < kCodePages.size()) logic.setCodePage(kCodePages[i].id);
    };
    return menu;
}

}  // namespace marvek

// The window's controls by the number in their name, for command lines and data rows that
// give them so. Everywhere else they go by Box and Button.
#pragma once

#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "qt/push_button.h"

namespace marvek::test {

// 编辑框1 to 编辑框3; nullptr for any other number.
inline EditBox* EditBoxNo(const MainWindow& w, int n) {
    switch (n) {
    case 1: return w.editBox(Box::编辑框1);
    case 2: return w.editBox(Box::编辑框2);
    case 3: return w.editBox(Box::编辑框3);
    default: return nullptr;
    }
}

// 按钮1 to 按钮4; nullptr for any other number.
inline PushButton* ButtonNo(const MainWindow& w, int n) {
    switch (n) {
    case 1: return w.button(Button::按钮1);
    case 2: return w.button(Button::按钮2);
    case 3: return w.button(Button::按钮3);
    case 4: return w.button(Button::按钮4);
    default: return nullptr;
    }
}

}  // namespace marvek::test

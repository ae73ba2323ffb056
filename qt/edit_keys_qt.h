// How a Qt key event reads in the shared key tables, with the desktop's own key scheme for
// what the tables leave unnamed.
#pragma once

#include <QKeyEvent>

#include "editing/edit_keys.h"

namespace marvek {

// What a key does in the box: an edit action of the shared table, or typing.
struct KeyBinding {
    EditAction action = EditAction::None;
    bool extend = false;  // moves the caret and keeps the anchor
    bool type = false;    // the key's text goes in
};

KeyBinding BindingOf(const QKeyEvent* e);

}  // namespace marvek

// The code pages as a choice for the run, one model for both front ends' edit boxes and
// status bar: "936 (GBK)" and the rest in the order of kCodePages (labelled by CodePageLabel),
// the one in use checked.
#pragma once

#include "editing/choice_menu.h"

namespace marvek {

class WindowLogic;

// Choosing an item sets the logic's code page, which tells the front end; choosing the one in
// use changes nothing.
ChoiceMenu CodePageMenu(WindowLogic& logic);

}  // namespace marvek

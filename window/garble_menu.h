// 乱码还原 as a submenu of 编辑框1's context menu, one model for both front ends: enabled when
// the text holds a character above U+007F, its lines made each time it opens (at most five
// candidates, best first, or one line that says why there is none), and a candidate chosen
// shown through the window's logic.
#pragma once

#include <string>

#include "editing/choice_menu.h"
#include "window/garbled_text.h"

namespace marvek {

class WindowLogic;

// "65001 → 936：人工智能…": the code page the text was written in, the one it
// was read in, and the start of what it was, on one line.
std::u16string GarbleCandidateLine(const GarbleCandidate& candidate);
// The lines of an analysis, and whether they are candidates to choose.
ChoiceMenu::Lines GarbleLines(const GarbleAnalysis& analysis);

ChoiceMenu GarbleMenu(WindowLogic& logic);

}  // namespace marvek

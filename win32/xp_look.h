// The XP-like look of push buttons and edit boxes, drawn with GDI in the same colours as the
// Linux build's look. One scheme for the whole program; 1 to 3 switch it on.
#pragma once

#include <windows.h>

#include <cstdint>

namespace marvek {

// Stores the scheme, gives every push button and edit box of this thread the look (or takes
// it away), now and for those created later, message boxes' buttons included, and redraws
// them. Gives 1 when the look is on.
std::int32_t SetXpLook(std::int32_t scheme);
bool XpLookOn();

// An edit box's frame: a border in the scheme's colour, drawn in place of the thin sunken
// edge, and inside it a ring in the window colour (the face colour when the box is read-only or
// disabled). Both are one line of the look thick: 1 pixel at 96 DPI, whole pixels above it.
COLORREF XpEditBorder(bool enabled);
COLORREF XpEditRing(bool enabled, bool readOnly);
// Draws the border over the box's non-client edge.
void DrawXpEditBorder(HWND box);

}  // namespace marvek

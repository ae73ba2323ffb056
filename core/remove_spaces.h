// Deletes every ASCII space and every ideographic space of the code page (A1 A1 in 936) from
// a text, stepping through it by the code page's units.
#pragma once

#include "core/code_pages.h"
#include "core/text.h"

namespace marvek {

Text RemoveSpaces(const Text& text, CodePageId codePage);
// The same in the text's own buffer.
Text RemoveSpaces(Text&& text, CodePageId codePage);

}  // namespace marvek

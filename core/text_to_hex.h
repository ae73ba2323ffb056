// The hexadecimal listing of a text.
#pragma once

#include "core/text.h"

namespace marvek {

// Every byte as two uppercase hex digits and one space, the last byte included.
Text TextToHex(const Text& text);
// The same, written in the text's own buffer, grown to three times its size: the text is
// needed once, so its listing needs no second buffer beside it.
Text TextToHex(Text&& text);

}  // namespace marvek

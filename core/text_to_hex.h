// The hexadecimal listing of a text.
#pragma once

#include "core/text.h"

namespace marvek {

// Every byte as two uppercase hex digits and one space, the last byte included.
Text TextToHex(const Text& text);

}  // namespace marvek

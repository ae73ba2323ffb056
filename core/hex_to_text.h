// The lenient decoder: every space-separated piece gives one byte.
#pragma once

#include <string_view>

#include "core/code_pages.h"
#include "core/text.h"

namespace marvek {

// The bytes of the pieces, up to the first decoded zero byte. The code page says which bytes
// begin a two-byte unit, which keeps the byte after it (core/pieces.h).
Text HexToText(const Text& listing, CodePageId codePage);
// The same on bytes held elsewhere, up to their first zero byte, without a copy.
Text HexToTextOfBytes(std::string_view listing, CodePageId codePage);

}  // namespace marvek

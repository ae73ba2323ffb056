// The hexadecimal listing of a text, and the small text operations it is built from.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/text.h"

namespace marvek {

// Every byte as two uppercase hex digits and one space, the last byte included.
Text TextToHex(const Text& text);

// The byte at a 1-based position as a signed 8-bit code; 0 outside the text.
std::int32_t ByteCodeAt(const Text& text, std::int32_t position = 1);
// The 32 bits of value as unsigned hex, uppercase, no leading zeros.
Text HexDigits(std::int32_t value);
// The last count bytes; empty for a count of 0 or less.
Text RightBytes(const Text& text, std::int32_t count);
Text JoinTexts(std::initializer_list<Text> parts);

}  // namespace marvek

// The lenient decoder: every space-separated piece gives one byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/bytes.h"
#include "core/text.h"

namespace marvek {

Text HexToText(const Text& listing);

std::vector<Text> SplitAtSpaces(const Text& text);
Text UpperCaseAscii(const Text& text);
// For a code of A to F (65 to 70), code - 65 + 10; for every other code, code - 48.
constexpr std::int32_t DigitValue(std::int32_t code) { return (code >= 65 && code <= 70) ? code - 65 + 10 : code - 48; }
std::uint8_t PieceToByte(const Text& piece);

}  // namespace marvek

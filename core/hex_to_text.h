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
std::int32_t DigitValue(std::int32_t code);
std::uint8_t PieceToByte(const Text& piece);

}  // namespace marvek

// The value of a hex digit's code, as the decoder reads the two digits of a piece; its tables
// are made from this.
#pragma once

#include <cstdint>

namespace marvek {

// For a code of A to F (65 to 70), code - 65 + 10; for every other code, code - 48.
constexpr std::int32_t DigitValue(std::int32_t code) { return (code >= 65 && code <= 70) ? code - 65 + 10 : code - 48; }

}  // namespace marvek

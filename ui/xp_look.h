// The XP-like look of push buttons and edit boxes, for the whole application.
#pragma once

#include <cstdint>

namespace marvek {

// Scheme 1, 2 or 3 switches the look on (gives 1); any other value switches it off (gives 0).
std::int32_t SetXpLook(std::int32_t scheme);

}  // namespace marvek

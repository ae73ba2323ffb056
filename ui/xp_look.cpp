/*
 * Turns a scheme number into the on or off flag of the XP-like look.
 */
#include "ui/xp_look.h"

namespace marvek {

std::int32_t SetXpLook(std::int32_t scheme) { return (scheme >= 1 && scheme <= 3) ? 1 : 0; }

}  // namespace marvek

// The lenient decoder: every space-separated piece gives one byte.
#pragma once

#include "core/text.h"

namespace marvek {

// The bytes of the pieces, up to the first decoded zero byte.
Text HexToText(const Text& listing);

}  // namespace marvek

// Deletes every ASCII space and every full-width space (A1 A1) from a text.
#pragma once

#include "core/text.h"

namespace marvek {

Text RemoveSpaces(const Text& text);

}  // namespace marvek

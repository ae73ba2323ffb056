// The code paths of the fast operations. TextToHex, HexToText and RemoveSpaces pick the
// best path this processor supports at run time; tests call each path directly to check
// that all of them give the same bytes.
#pragma once

#include "core/text.h"

namespace marvek {

enum class Path {
    kScalar,  // portable C++, any processor
    kAvx2,    // x86-64 with AVX2, chosen at run time; never needed at build time
};

// Whether this processor (and build) can run the path. kScalar always can.
bool PathAvailable(Path path) noexcept;
// The path that TextToHex, HexToText and RemoveSpaces use.
Path BestPath() noexcept;

// The same operations on a chosen path; an unavailable path falls back to kScalar.
Text TextToHexOn(Path path, const Text& text);
Text HexToTextOn(Path path, const Text& listing);
Text RemoveSpacesOn(Path path, const Text& text);

}  // namespace marvek

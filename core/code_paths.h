// The code paths of the fast operations, for the tests and benchmarks that run each path
// directly, so that all of them can be checked to give the same results. Callers use the
// operations' own headers (text_to_hex.h, hex_to_text.h, remove_spaces.h, listing_check.h),
// which run on the best path this processor supports, chosen once at run time. The kernel
// sets behind the paths are in core/kernel_sets.cpp; each operation's file holds its kernels
// and its entry points.
#pragma once

#include <string_view>

#include "core/listing_check.h"
#include "core/text.h"

namespace marvek {

enum class Path {
    kScalar,  // portable C++, any processor
    kAvx2,    // x86-64 with AVX2, chosen at run time; never needed at build time
};

// Whether this processor (and build) can run the path. kScalar always can.
bool PathAvailable(Path path) noexcept;
// The path that the operations use.
Path BestPath() noexcept;

// The operations on a chosen path; an unavailable path falls back to kScalar.
Text TextToHexOn(Path path, const Text& text);
Text TextToHexOn(Path path, Text&& text);
Text HexToTextOn(Path path, const Text& listing, CodePageId codePage);
Text RemoveSpacesOn(Path path, const Text& text, CodePageId codePage);
Text RemoveSpacesOn(Path path, Text&& text, CodePageId codePage);
ListingCheck CheckListingOn(Path path, const Text& listing, CodePageId codePage);
// The same two on bytes held elsewhere (an edit box's), up to their first zero byte as a
// Text would hold them, without a copy into a Text first.
Text HexToTextOfBytesOn(Path path, std::string_view listing, CodePageId codePage);
ListingCheck CheckListingOfBytesOn(Path path, std::string_view listing, CodePageId codePage);

}  // namespace marvek

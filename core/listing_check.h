// What a listing holds besides pairs of hex digits, for telling the user why a decoded byte
// is what it is. The pieces are cut as core/pieces.h says, as the decoder cuts them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/pieces.h"
#include "core/text.h"

namespace marvek {

struct ListingCheck {
    std::int64_t pieces = 0;
    // Pieces that are not exactly two of 0-9, A-F, a-f: empty pieces, single digits, long
    // pieces, letters past F, line breaks, double-byte characters.
    std::int64_t oddPieces = 0;
    std::int64_t firstOddPiece = -1;  // 0-based index among the pieces, -1 without one
    std::int64_t firstOddByte = -1;   // where that piece starts in the listing, 0-based

    friend bool operator==(const ListingCheck&, const ListingCheck&) = default;
};

// Every piece is counted, also those after a decoded zero byte.
ListingCheck CheckListing(const Text& listing, CodePageId codePage);
// The same on bytes held elsewhere, up to their first zero byte, without a copy.
ListingCheck CheckListingOfBytes(std::string_view listing, CodePageId codePage);

}  // namespace marvek

// Which part of one edit box belongs to which part of the others, while the boxes still
// belong together: the listing in box 2 is the one the first button made of box 1's text,
// the text in box 3 is the one the second button decoded from box 2's listing. Any change to
// a box ends the links it is part of, until the next conversion makes them anew.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "editing/box_text.h"
#include "links/boxes.h"
#include "links/piece_map.h"
#include "links/run_map.h"

namespace marvek {

class ConversionLinks {
public:
    using Range = RunMap::Range;

    // Any change to the content of a box, by the user or by a conversion.
    void noteChange(Box box);

    // After the first button wrote the listing of box 1's text into box 2: characters maps
    // box 1's code units (side A) to the bytes of the text (side B).
    void linkListing(RunMap characters);
    // After the second button wrote the decoded text into box 3: listing maps box 2's code
    // units to the listing's bytes, pieces those bytes to the decoded bytes, decoded the
    // decoded bytes to box 3's code units.
    void linkDecoded(RunMap listing, PieceMap pieces, RunMap decoded);

    bool listingLinked() const;
    bool decodedLinked() const;

    // For a selection of code units in one box, what belongs to it in the others, each grown
    // to whole characters (the bytes of box 2 to whole pairs), and nothing in the box itself.
    // listingText is box 2's content, so that the space after the last pair is left out.
    struct Highlights {
        std::array<Range, kBoxCount> box{};
        const Range& of(Box b) const { return box[Index(b)]; }
    };
    Highlights linked(Box box, Range selection, TextRef listingText) const;

private:
    // Box 2's code units against box 1's characters, and against box 3's.
    Range listingToSource(Range units) const;
    Range sourceToListing(Range units) const;
    Range listingToDecoded(Range units) const;
    Range decodedToListing(Range units) const;

    std::array<std::uint64_t, kBoxCount> changes_{};
    // The change counts of the two boxes of each link when it was made; a link holds while
    // they are unchanged.
    std::array<std::uint64_t, 2> listingAt_{~0ull, ~0ull}, decodedAt_{~0ull, ~0ull};
    RunMap sourceCharacters_;
    RunMap listingCharacters_, decodedCharacters_;
    PieceMap pieces_;
};

}  // namespace marvek

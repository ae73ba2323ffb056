// PieceMap: the pieces of a listing against the bytes they decode to, as a RunMap would
// hold them, but for pieces of any length: a bit for each byte of the listing where a piece
// starts, and a count of the starts before every 64 bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/code_pages.h"
#include "links/run_map.h"

namespace marvek {

class PieceMap {
public:
    using Side = RunMap::Side;
    using Range = RunMap::Range;

    // Run k is piece k: side A its bytes and the space that ends it, side B its one decoded
    // byte. Only the first `decoded` pieces, whose bytes reach the text. allPairs says that
    // every piece is two hex digits, three bytes with its space: no bytes need looking at.
    static PieceMap Of(std::string_view listing, std::int64_t decoded, bool allPairs,
                       Stepping stepping = Stepping::kHighBit);

    std::int64_t runs() const { return runs_; }
    std::int64_t total(Side side) const { return side == RunMap::kA ? bytes_ : runs_; }
    std::int64_t startOn(Side side, std::int64_t run) const;
    std::int64_t runAt(Side side, std::int64_t pos) const;
    RunMap::Cover cover(Side side, Range range) const;

    std::size_t bytesUsed() const { return (starts_.capacity() + before_.capacity()) * 8; }

private:
    std::int64_t runs_ = 0, bytes_ = 0;
    bool regular_ = true;              // piece k starts at byte 3k
    std::vector<std::uint64_t> starts_;  // bit i of word w: a piece starts at byte 64w + i
    std::vector<std::int64_t> before_;   // starts in the words before word w
};

}  // namespace marvek

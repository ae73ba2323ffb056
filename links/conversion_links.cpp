#include "links/conversion_links.h"

#include <utility>

namespace marvek {

namespace {
using Side = RunMap::Side;
constexpr int kPieceUnits = 3;  // two digits and a space per byte in a listing the first button made
}  // namespace

void ConversionLinks::noteChange(Box box) {
    ++changes_[Index(box)];
    // A broken link keeps its maps no longer than needed: they may be megabytes.
    if (!listingLinked()) sourceCharacters_ = RunMap();
    if (!decodedLinked()) {
        listingCharacters_ = decodedCharacters_ = RunMap();
        pieces_ = PieceMap();
    }
}

void ConversionLinks::linkListing(RunMap characters) {
    sourceCharacters_ = std::move(characters);
    listingAt_ = {changes_[0], changes_[1]};
}

void ConversionLinks::linkDecoded(RunMap listing, PieceMap pieces, RunMap decoded) {
    listingCharacters_ = std::move(listing);
    pieces_ = std::move(pieces);
    decodedCharacters_ = std::move(decoded);
    decodedAt_ = {changes_[1], changes_[2]};
}

bool ConversionLinks::listingLinked() const { return listingAt_[0] == changes_[0] && listingAt_[1] == changes_[1]; }
bool ConversionLinks::decodedLinked() const { return decodedAt_[0] == changes_[1] && decodedAt_[1] == changes_[2]; }

ConversionLinks::Range ConversionLinks::listingToSource(Range units) const {
    if (units.empty()) return {};
    // Byte k of the text is units 3k to 3k + 2 of the listing.
    const Range bytes{units.from / kPieceUnits, (units.to - 1) / kPieceUnits + 1};
    return sourceCharacters_.cover(Side::kB, bytes).a;
}

ConversionLinks::Range ConversionLinks::sourceToListing(Range units) const {
    const Range bytes = sourceCharacters_.cover(Side::kA, units).b;
    return {kPieceUnits * bytes.from, kPieceUnits * bytes.to};
}

ConversionLinks::Range ConversionLinks::listingToDecoded(Range units) const {
    const Range bytes = listingCharacters_.cover(Side::kA, units).b;
    const Range decodedBytes = pieces_.cover(Side::kA, bytes).b;
    return decodedCharacters_.cover(Side::kA, decodedBytes).b;
}

ConversionLinks::Range ConversionLinks::decodedToListing(Range units) const {
    const Range decodedBytes = decodedCharacters_.cover(Side::kB, units).a;
    const Range bytes = pieces_.cover(Side::kB, decodedBytes).a;
    return listingCharacters_.cover(Side::kB, bytes).a;
}

ConversionLinks::Highlights ConversionLinks::linked(Box box, Range selection, TextRef listingText) const {
    Highlights h;
    if (selection.empty()) return h;
    const bool toSource = listingLinked(), toDecoded = decodedLinked();
    Range listing;  // in box 2, with the space after the last pair
    switch (box) {
    case Box::编辑框1:
        if (!toSource) return h;
        listing = sourceToListing(selection);
        if (toDecoded) h.box[2] = listingToDecoded(listing);
        break;
    case Box::编辑框2:
        if (toSource) h.box[0] = listingToSource(selection);
        if (toDecoded) h.box[2] = listingToDecoded(selection);
        return h;
    case Box::编辑框3:
        if (!toDecoded) return h;
        listing = decodedToListing(selection);
        if (toSource) h.box[0] = listingToSource(listing);
        break;
    }
    // The pairs, not the space after the last of them.
    if (!listing.empty() && listing.to <= listingText.size() && listingText[listing.to - 1] == u' ' && listing.to - 1 > listing.from)
        --listing.to;
    h.box[1] = listing;
    return h;
}

}  // namespace marvek

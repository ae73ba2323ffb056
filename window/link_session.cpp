#include "window/link_session.h"

#include <algorithm>

#include "core/hex_to_text.h"
#include "core/listing_check.h"
#include "links/char_bytes.h"
#include "links/notices.h"
#include "window/window_description.h"

namespace marvek {

void LinkSession::boxChanged(Box box) {
    links_.noteChange(box);
    if (box != Box::编辑框3) listingPending_ = false;
    if (box != Box::编辑框1) decodedPending_ = false;
    surface_.setNotice({});
    showHighlights(std::nullopt);
}

// The highlight follows the last selection made. A caret set without a selection clears it
// only in the box whose selection it showed: a click into another box, to look at what is
// highlighted there, keeps it.
void LinkSession::selectionChanged(Box box) {
    if (!surface_.selection(box).empty()) {
        showHighlights(box);
    } else if (highlightFrom_ == box) {
        showHighlights(std::nullopt);
    }
}

// Only where the code page lacked a character is the map needed now: the notice names the
// first such character.
LinkSession::ListingLinks LinkSession::mapListing(const Text& source) const {
    ListingLinks made;
    const TextRef text = surface_.boxText(Box::编辑框1);
    made.subs.count = CountSubstitutions(text, source.view());
    if (made.subs.count != 0) {
        made.mapped = MapCharactersToBytes(text, source.view(), &made.characters, &made.subs, ClassesOf(id_));
        if (!made.mapped) made.subs = Substitutions();
    }
    return made;
}

void LinkSession::listingWritten(ListingLinks made) {
    if (made.mapped) {
        links_.linkListing(std::move(made.characters));
    } else if (made.subs.count == 0) {
        listingPending_ = true;
    } else {
        return;
    }
    const Substitutions& subs = made.subs;
    surface_.setNotice(SubstitutionNotice(subs.count, subs.first, subs.firstChar, InfoOf(id_).number));
}

void LinkSession::textDecoded(std::string_view bytes, const Text& decoded) {
    // Up to a zero byte, as the decoder read them.
    const std::string_view listing = UpToZero(bytes);
    const ListingCheck check = CheckListingOfBytes(listing, id_);
    // Without odd pieces or bytes the code page cannot show, the notice needs no map, and the
    // maps are made on first need.
    if (check.oddPieces == 0 && !ShowsReplacement(surface_.boxText(Box::编辑框3))) {
        surface_.setNotice(DecodeNotice(DecodeFindings{.codePage = InfoOf(id_).number}));
        decodedPending_ = true;
        return;
    }
    DecodedMaps maps = mapDecoded(listing, decoded);
    surface_.setNotice(DecodeNotice(findingsOf(listing, check, maps)));
    linkDecoded(listing, decoded, check.oddPieces == 0, std::move(maps));
}

LinkSession::DecodedMaps LinkSession::mapDecoded(std::string_view listing, const Text& decoded) const {
    const ByteClasses& classes = ClassesOf(id_);
    DecodedMaps maps;
    maps.listingMapped = MapCharactersToBytes(surface_.boxText(Box::编辑框2), listing, &maps.listingChars, nullptr, classes);
    // A compact text is ASCII, which the bytes tell alone.
    maps.decodedChars = MapBytesToCharacters(decoded.view(), surface_.boxText(Box::编辑框3).units(), &maps.unshown, classes);
    return maps;
}

DecodeFindings LinkSession::findingsOf(std::string_view listing, const ListingCheck& check, const DecodedMaps& maps) const {
    DecodeFindings findings;
    findings.oddPieces = check.oddPieces;
    if (check.oddPieces > 0) {
        // The first odd piece as the box holds it; the notice quotes its first few characters.
        constexpr std::int64_t kQuoted = 16;
        const std::int64_t start = check.firstOddByte;
        const std::int64_t end = static_cast<std::int64_t>(PieceAt(listing, static_cast<std::size_t>(start), SteppingOf(id_)).end);
        if (maps.listingMapped) {
            const RunMap::Cover c = maps.listingChars.cover(RunMap::kB, {start, std::max(end, start + 1)});
            findings.firstPieceChar = c.runs.from;
            if (end > start)
                findings.firstPiece =
                    surface_.boxText(Box::编辑框2).substr(c.a.from, std::min(c.a.to - c.a.from, kQuoted)).toUnits();
        } else {
            findings.firstPieceChar = start;
            findings.firstPiece = codePage_.decode(id_, Text(listing.substr(
                static_cast<std::size_t>(start), static_cast<std::size_t>(std::min(end - start, kQuoted)))));
        }
    }
    findings.unshownBytes = maps.unshown.count;
    findings.firstByte = maps.unshown.first;
    findings.firstByteChar = maps.unshown.firstChar;
    findings.codePage = InfoOf(id_).number;
    return findings;
}

void LinkSession::linkDecoded(std::string_view listing, const Text& decoded, bool wholePieces, DecodedMaps maps) {
    // The characters shown in 编辑框3 must be the ones the map counts, or the link would
    // point beside them.
    if (!maps.listingMapped || maps.decodedChars.total(RunMap::kB) != surface_.boxText(Box::编辑框3).size())
        return;
    PieceMap pieces = PieceMap::Of(listing, static_cast<std::int64_t>(decoded.size()), wholePieces, SteppingOf(id_));
    links_.linkDecoded(std::move(maps.listingChars), std::move(pieces), std::move(maps.decodedChars));
}

void LinkSession::makePendingMaps() {
    if (listingPending_) {
        listingPending_ = false;
        const Text source = EncodeBoxText(codePage_, id_, surface_.boxText(Box::编辑框1));
        RunMap characters;
        if (MapCharactersToBytes(surface_.boxText(Box::编辑框1), source.view(), &characters, nullptr, ClassesOf(id_)))
            links_.linkListing(std::move(characters));
    }
    if (decodedPending_) {
        decodedPending_ = false;
        const TextRef box = surface_.boxText(Box::编辑框2);
        const Text encoded = box.isCompact() ? Text() : EncodeBoxText(codePage_, id_, box);
        const std::string_view listing = UpToZero(box.isCompact() ? box.bytes() : encoded.view());
        const Text decoded = HexToTextOfBytes(listing, id_);
        // Put off only for a listing of whole pieces, whose notice is up already.
        linkDecoded(listing, decoded, true, mapDecoded(listing, decoded));
    }
}

// Each box shows what belongs to the selection in box `from` (none without one); the box
// itself shows its selection only.
void LinkSession::showHighlights(std::optional<Box> from) {
    highlightFrom_ = from;
    ConversionLinks::Highlights h;
    std::u16string name;
    if (from) {
        name = Utf8ToUtf16(AccessibleName(BoxEntry(*from).accessible));
        makePendingMaps();
        h = links_.linked(*from, surface_.selection(*from), surface_.boxText(Box::编辑框2));
    }
    for (Box box : kBoxes) {
        const ConversionLinks::Range r = h.of(box);
        surface_.setLinkedRange(box, r, r.empty() ? std::u16string_view() : name);
    }
}

}  // namespace marvek

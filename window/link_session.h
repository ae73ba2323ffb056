// The link session: what the last conversions tied together in the three edit boxes, for the
// linked highlight, and the status bar's notice about them. Any change to a box ends its
// links and the notice; the handlers make them anew after each conversion. The notice is
// there at once; the maps behind the highlight, tens of megabytes for a text of ten, are made
// when a selection first asks for them, from the boxes, which are as the conversion left them
// while the link holds.
#pragma once

#include <optional>
#include <string_view>

#include "core/listing_check.h"
#include "core/text.h"
#include "links/char_bytes.h"
#include "links/conversion_links.h"
#include "links/notices.h"
#include "window/code_page.h"
#include "window/window_surface.h"

namespace marvek {

class LinkSession {
public:
    LinkSession(WindowSurface& surface, const CodePage& codePage, CodePageId id)
        : surface_(surface), codePage_(codePage), id_(id) {}

    // The code page of the next conversions; the links made so far end with the boxes' change.
    void setCodePage(CodePageId id) { id_ = id; }

    // What the code page lacked of source (编辑框1's text in the code page), and where the
    // notice needs it, which bytes came of which character: found before the listing of
    // source takes its buffer over.
    struct ListingLinks {
        bool mapped = false;  // characters is made; if not, it is made on first need
        RunMap characters;
        Substitutions subs;
    };
    ListingLinks mapListing(const Text& source) const;
    // After the first button wrote the listing of that source into 编辑框2.
    void listingWritten(ListingLinks links);
    // After the second button wrote decoded, the decoding of listing (编辑框2's text), into 编辑框3.
    void textDecoded(std::string_view listing, const Text& decoded);

    // The content of a box changed, by the user or by a handler.
    void boxChanged(Box box);
    // The selection or the caret of a box moved.
    void selectionChanged(Box box);

    // Makes the maps of the links a conversion put off, by encoding 编辑框1's text and 编辑框2's
    // listing again and decoding that listing again: the boxes are as the conversion left them.
    void makePendingMaps();
    // The links as they are; those put off are not linked until makePendingMaps().
    const ConversionLinks& links() const { return links_; }

private:
    // The maps behind the link of the listing in 编辑框2 to its decoding in 编辑框3.
    struct DecodedMaps {
        bool listingMapped = false;
        RunMap listingChars;  // 编辑框2's characters against the listing's bytes
        RunMap decodedChars;  // the decoded bytes against 编辑框3's characters
        UnshownBytes unshown;
    };
    DecodedMaps mapDecoded(std::string_view listing, const Text& decoded) const;
    // What the notice says of a decoding whose listing held odd pieces or bytes the code page
    // cannot show.
    DecodeFindings findingsOf(std::string_view listing, const ListingCheck& check, const DecodedMaps& maps) const;
    void linkDecoded(std::string_view listing, const Text& decoded, bool wholePieces, DecodedMaps maps);
    void showHighlights(std::optional<Box> from);

    WindowSurface& surface_;
    const CodePage& codePage_;
    CodePageId id_;
    ConversionLinks links_;
    std::optional<Box> highlightFrom_;  // the box whose selection the highlight shows
    // Links a conversion made whose maps are still to come; a change to one of its boxes ends it.
    bool listingPending_ = false, decodedPending_ = false;
};

}  // namespace marvek

/*
 * Ties the main window's three edit boxes together after each conversion, for the linked highlight
 * and the status bar's notice. The handlers call listingWritten or textDecoded, which map
 * characters to bytes, hand those maps to the ConversionLinks member and post a notice. The
 * constructor connects each box's text and selection signals. A text change drops the links and
 * the notice, and a selection paints the linked ranges in every box through showHighlights. There
 * is one object per window, found again by Of as the window's direct child.
 */
#include "qt/linked_boxes.h"

#include "core/listing_check.h"
#include "links/char_bytes.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "links/notices.h"
#include "qt/status_bar.h"

namespace marvek {
namespace {

// Views the QString's UTF-16 units without copying, so the view is valid only while that QString
// lives unchanged; callers keep the text in a local for that reason.
std::u16string_view Units(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace

// An existing child is returned as it is, so a second call never adds a second set of connections.
LinkedBoxes* LinkedBoxes::Install(MainWindow& window) {
    if (LinkedBoxes* existing = Of(window)) return existing;
    return new LinkedBoxes(window);
}

LinkedBoxes* LinkedBoxes::Of(const MainWindow& window) { return window.findChild<LinkedBoxes*>(QString(), Qt::FindDirectChildrenOnly); }

// The window is the QObject parent and deletes this object. Boxes and bar are QPointers, null once
// their widget is gone, which is why every use checks them.
LinkedBoxes::LinkedBoxes(MainWindow& window) : QObject(&window), statusBar_(window.状态条1()) {
    boxes_ = {window.编辑框1(), window.编辑框2(), window.编辑框3()};
    for (int number = 1; number <= 3; ++number) {
        EditBox* box = boxes_[static_cast<std::size_t>(number - 1)];
        if (!box) continue;
        // The number is 1-based; the box's slot in boxes_ is number - 1.
        connect(box, &EditBox::textChanged, this, [this, number] { boxChanged(number); });
        connect(box, &EditBox::selectionChanged, this, [this, number] { selectionChanged(number); });
    }
}

// Clears the notice and every box's linked range along with the links.
void LinkedBoxes::boxChanged(int number) {
    links_.noteChange(number);
    showNotice(QString());
    showHighlights(0);
}

// The highlight follows the last selection made. A caret set without a selection clears it
// only in the box whose selection it showed: a click into another box, to look at what is
// highlighted there, keeps it.
void LinkedBoxes::selectionChanged(int number) {
    const EditBox* box = boxes_[static_cast<std::size_t>(number - 1)];
    if (!box) return;
    if (box->selectionStart() != box->selectionEnd()) {
        showHighlights(number);
    } else if (number == highlightFrom_) {
        showHighlights(0);
    }
}

void LinkedBoxes::showNotice(const QString& notice) {
    if (statusBar_) statusBar_->setNotice(notice);
}

void LinkedBoxes::listingWritten(const Text& source) {
    EditBox* box1 = boxes_[0];
    if (!box1) return;
    const QString text = box1->text();
    RunMap characters;
    Substitutions subs;
    // When the characters cannot be mapped to the bytes, nothing is linked and the notice is left
    // untouched.
    if (!MapCharactersToBytes(Units(text), source.view(), &characters, &subs)) return;
    links_.linkListing(std::move(characters));
    showNotice(SubstitutionNotice(subs.count, subs.first, subs.firstChar));
}

void LinkedBoxes::textDecoded(const Text& listing, const Text& decoded) {
    EditBox* box2 = boxes_[1];
    EditBox* box3 = boxes_[2];
    if (!box2 || !box3) return;
    const ListingCheck check = CheckListing(listing);
    const QString listingText = box2->text();
    RunMap listingChars;
    const bool listingMapped = MapCharactersToBytes(Units(listingText), listing.view(), &listingChars, nullptr);
    const QString shown = box3->text();
    UnshownBytes unshown;
    RunMap decodedChars = MapBytesToCharacters(decoded.view(), Units(shown), &unshown);

    DecodeFindings findings;
    findings.oddPieces = check.oddPieces;
    if (check.oddPieces > 0) {
        // The first odd piece as the box holds it; the notice quotes its first few characters.
        constexpr std::int64_t kQuoted = 16;
        const std::int64_t start = check.firstOddByte;
        // The byte just past the odd piece; it may equal start, and then nothing is quoted.
        const std::int64_t end = static_cast<std::int64_t>(PieceAt(listing.view(), static_cast<std::size_t>(start)).end);
        if (listingMapped) {
            // The byte range covers at least one byte, so the piece's character position is found
            // even for an empty piece; c.a is that piece in listing characters, quoted up to 16 of
            // them.
            const RunMap::Cover c = listingChars.cover(RunMap::kB, {start, std::max(end, start + 1)});
            findings.firstPieceChar = c.runs.from;
            if (end > start) findings.firstPiece = listingText.mid(c.a.from, std::min(c.a.to - c.a.from, kQuoted));
        } else {
            // Without a listing map, the byte offset stands for the character position and the
            // quote is cut from the bytes.
            findings.firstPieceChar = start;
            findings.firstPiece = TextToQString(Text(listing.view().substr(static_cast<std::size_t>(start),
                                                                           static_cast<std::size_t>(std::min(end - start, kQuoted)))));
        }
    }
    findings.unshownBytes = unshown.count;
    findings.firstByte = unshown.first;
    findings.firstByteChar = unshown.firstChar;
    showNotice(DecodeNotice(findings));

    // The characters shown in box 3 must be the ones the map counts, or the link would
    // point beside them.
    if (!listingMapped || decodedChars.total(RunMap::kB) != shown.size()) return;
    PieceMap pieces = PieceMap::Of(listing.view(), static_cast<std::int64_t>(decoded.size()), check.oddPieces == 0);
    links_.linkDecoded(std::move(listingChars), std::move(pieces), std::move(decodedChars));
}

// Each box shows what belongs to the selection in box `from` (none for 0); the box itself
// shows its selection only.
void LinkedBoxes::showHighlights(int from) {
    // Recorded first, so selectionChanged knows which box a caret without a selection should
    // clear.
    highlightFrom_ = from;
    ConversionLinks::Highlights h;
    QString name;
    // Box 2 is required too, since the linked ranges are worked out against the listing's text.
    if (from >= 1 && from <= 3 && boxes_[static_cast<std::size_t>(from - 1)] && boxes_[1]) {
        const EditBox* source = boxes_[static_cast<std::size_t>(from - 1)];
        name = source->accessibleName();
        const QString listing = boxes_[1]->text();
        h = links_.linked(from, {source->selectionStart(), source->selectionEnd()}, Units(listing));
    }
    for (int number = 1; number <= 3; ++number) {
        EditBox* box = boxes_[static_cast<std::size_t>(number - 1)];
        if (!box) continue;
        const ConversionLinks::Range r = h.of(number);
        // Only a non-empty range carries the source box's accessible name.
        box->setLinkedRange(r.from, r.to, r.empty() ? QString() : name);
    }
}

}  // namespace marvek

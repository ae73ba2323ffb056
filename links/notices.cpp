/*
 * Builds the status bar's notice texts from a conversion's findings by filling message templates
 * with decimal counts, upper-case hex values and 1-based positions. DecodeNotice formats each
 * finding on its own, then joins the two through a third message only when both are present.
 */
#include "links/notices.h"

#include "editing/control_pictures.h"
#include "words/words.h"

namespace marvek {
namespace {
constexpr std::size_t kQuotedChars = 8;

std::u16string Number(std::int64_t n) {
    std::u16string digits;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing: it becomes
    // 2^63, and its digits are then written out.
    std::uint64_t v = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // The loop runs at least once, so 0 gives "0" rather than an empty string.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    if (n < 0) digits.insert(digits.begin(), u'-');
    return digits;
}

// Upper-case hex digits, at least `width` of them.
std::u16string Hex(std::uint32_t v, std::size_t width) {
    std::u16string digits;
    // Pads with leading zeros, so Hex(0x3F, 4) gives "003F"; longer values keep every digit, and
    // Hex(0, 0) gives an empty string.
    while (v != 0 || digits.size() < width) {
        digits.insert(digits.begin(), u"0123456789ABCDEF"[v % 16]);
        v /= 16;
    }
    return digits;
}

// The position as people count: the first character is the 1st.
std::u16string Position(std::int64_t index) { return Number(index + 1); }
}  // namespace

std::u16string SubstitutionNotice(std::int64_t count, char32_t first, std::int64_t firstChar, int codePage,
                                  Language language) {
    if (count <= 0) return {};
    return Format(Msg::notice_substitution, {Number(count), Number(codePage), Hex(first, 4), Position(firstChar)},
                  language);
}

std::u16string QuotedPiece(std::u16string_view piece) {
    std::u16string shown;
    for (std::size_t i = 0; i < piece.size() && i < kQuotedChars; ++i) shown += ControlPicture(piece[i]);
    // The ellipsis is added only when characters were cut, so a piece of exactly eight characters
    // gets none.
    if (piece.size() > kQuotedChars) shown += u'\u2026';
    return shown;
}

std::u16string DecodeNotice(const DecodeFindings& f, Language language) {
    // Each finding is one message, and both together a third, so that every language orders
    // its parts as it needs.
    std::u16string pieces, bytes;
    if (f.oddPieces > 0) {
        // An empty piece gets its own word instead of an empty quotation.
        const std::u16string first = f.firstPiece.empty()
                                         ? std::u16string(Word(Msg::notice_empty_piece, language))
                                         : Format(Msg::notice_quoted_piece, {QuotedPiece(f.firstPiece)}, language);
        pieces = Format(Msg::notice_odd_pieces, {Number(f.oddPieces), first, Position(f.firstPieceChar)}, language);
    }
    if (f.unshownBytes > 0) {
        bytes = Format(Msg::notice_unshown_bytes,
                       {Number(f.unshownBytes), Number(f.codePage), Hex(f.firstByte, 2), Position(f.firstByteChar)},
                       language);
    }
    if (!pieces.empty() && !bytes.empty()) return Format(Msg::notice_both, {pieces, bytes}, language);
    // With one finding, that finding's text is returned; with none, the result is empty.
    return pieces.empty() ? bytes : pieces;
}

}  // namespace marvek

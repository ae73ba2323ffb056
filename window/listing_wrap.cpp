#include "window/listing_wrap.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/listing_check.h"

namespace marvek {

namespace {

// Every character that may stand in a listing's pair.
constexpr std::string_view kHexDigits = "0123456789ABCDEFabcdef";

// Where a line of a listing ends, a piece ("4A ") at a time: each piece fits if its two digits
// do, and its space hangs past the edge as any space does, which is the break the plain walk
// finds at a third of its lookups. Widths are in whole 64ths, a non-digit's beyond any line.
// False where the text from `start` stops reading as pieces before the line ends: the plain
// walk decides.
bool PiecesBreak(const char* text, Offset n, Offset start, const std::int64_t* digits, std::int64_t space,
                 std::int64_t wrapFixed, WrapRule::Break* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const Offset limit = std::min(n, start + WrapRule::kMaxLineUnits);
    // The first piece always fits: no two digits are wider than a line (see piecesWrap_).
    if (start + 3 > limit || digits[s[start]] + digits[s[start + 1]] > wrapFixed || s[start + 2] != ' ') return false;
    std::int64_t x = digits[s[start]] + digits[s[start + 1]] + space;
    Offset p = start + 3;
    for (; p + 3 <= limit; p += 3) {
        const std::int64_t pair = digits[s[p]] + digits[s[p + 1]];
        if (x + pair > wrapFixed) {
            if (pair > wrapFixed) return false;  // not two digits
            *out = {p, true};
            return true;
        }
        if (s[p + 2] != ' ') return false;
        x += pair + space;
    }
    if (p != n) return false;
    *out = {n, false};
    return true;
}

}  // namespace

ListingWrapRule::ListingWrapRule(std::shared_ptr<const CharWidths> widths, double wrapWidth)
    : WrapRule(std::move(widths), wrapWidth) {
    // As the plain walk in whole 64ths, where it takes that walk.
    const std::int32_t* fixed = asciiFixed();
    if (!fixed || !(std::abs(wrapWidth) < 1e12)) return;
    // Beyond any line, also two of them.
    const std::int64_t notDigit = wrapFixed() + (std::int64_t{1} << 40);
    pieceWidths_.fill(notDigit);
    std::int64_t widest = 0;
    for (const char c : kHexDigits) {
        const auto u = static_cast<unsigned char>(c);
        pieceWidths_[u] = fixed[u];
        widest = std::max<std::int64_t>(widest, fixed[u]);
    }
    pieceSpace_ = fixed[' '];
    piecesWrap_ = 2 * widest <= wrapFixed();
}

std::shared_ptr<const WrapRule> ListingWrapRule::measured(std::shared_ptr<const CharWidths> widths,
                                                          double wrapWidth) const {
    return std::make_shared<const ListingWrapRule>(std::move(widths), wrapWidth);
}

WrapRule::Break ListingWrapRule::breakAfter(const BoxText& text, Offset start) const {
    Break b;
    if (piecesWrap_ && text.isCompact() &&
        PiecesBreak(text.bytes().data(), text.size(), start, pieceWidths_.data(), pieceSpace_, wrapFixed(), &b)) {
        return b;
    }
    return WrapRule::breakAfter(text, start);
}

Offset ListingWrapRule::period(const BoxText& text) const {
    const Offset n = text.size();
    if (!text.isCompact() || n < 6 || n % 3 != 0 || text[n - 1] != u' ') return 0;
    // Every character that may stand in a listing as wide as a space, in both measures.
    const float* ascii = asciiWidths();
    const std::int32_t* fixed = asciiFixed();
    if (!fixed) return 0;
    for (const char c : kHexDigits) {
        const auto u = static_cast<unsigned char>(c);
        if (ascii[u] != ascii[' '] || fixed[u] != fixed[' ']) return 0;
    }
    // A single space after every pair and nowhere else: n / 3 pairs and n / 3 spaces, the
    // last byte one of them. ASCII is cut into pieces alike in every code page.
    const ListingCheck check = CheckListingOfBytes(text.bytes(), CodePageId::k936);
    if (check.oddPieces != 0 || check.pieces * 3 != n) return 0;
    // Each line then ends after the same number of pieces; the first tells how many.
    const Break first = breakAfter(text, 0);
    if (!first.more || first.next % 3 != 0) return 0;
    return first.next;
}

std::shared_ptr<const WrapRule> WrapRuleOf(Box box) {
    if (box != Box::编辑框2) return PlainWrapRule();
    static const auto listing = std::make_shared<const ListingWrapRule>();
    return listing;
}

}  // namespace marvek

#include "editing/edit_box_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/listing_check.h"

namespace marvek {

namespace {

bool IsSpace(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000; }

// Ideographs and kana may break before or after any of them, as in any
// Chinese or Japanese text, without waiting for a space.
bool IsIdeographic(char16_t u) {
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

}  // namespace

// A line ends at most a character and a line break past kMaxLineUnits, and a line start kept
// across an edit lies within the old line that held it: no two starts lie further apart than
// twice that.
static_assert(2 * (EditBoxLines::kMaxLineUnits + 2) <= LineStarts::kMaxDistance);

EditBoxLines::EditBoxLines() = default;

void EditBoxLines::setWidths(std::shared_ptr<const CharWidths> widths) {
    widths_ = std::move(widths);
    wrapped_ = false;
    preparePieces();
}

void EditBoxLines::setWrapWidth(double width) {
    if (width == wrapWidth_) return;
    wrapWidth_ = width;
    wrapped_ = false;
    preparePieces();
}

BoxText EditBoxLines::setText(BoxText text) {
    std::swap(text_, text);
    period_ = 0;
    starts_.clear();
    seams_.clear();
    wrapped_ = false;
    open_ = false;
    return text;
}

void EditBoxLines::append(TextRef text) {
    if (text.empty()) return;
    if (period_ > 0) unfold();
    const Offset end = size();
    text_.append(text);
    if (!wrapped_) return;
    if (open_ && end >= starts_.back()) {
        rewalkLastLine();
    } else {
        reopenFrom(end);
    }
}

namespace {

// Without a measure every character is one unit wide.
const float* UnitWidths() {
    static const auto widths = [] {
        std::array<float, 0x80> w;
        w.fill(1.0f);
        return w;
    }();
    return widths.data();
}
const std::int32_t* UnitWidthsFixed() {
    static const auto widths = [] {
        std::array<std::int32_t, 0x80> w;
        w.fill(64);
        return w;
    }();
    return widths.data();
}

double WidthAt(const CharWidths& widths, const char16_t* s, Offset n, Offset i, int* units) {
    return widths.atUnits(std::u16string_view(s, static_cast<std::size_t>(n)), i, units);
}
double WidthAt(const CharWidths& widths, const char* s, Offset, Offset i, int* units) {
    *units = 1;
    return widths.atByte(static_cast<unsigned char>(s[i]));
}

// The same walk over bytes or code units: a compact text has no surrogates and no ideographs.
template <class Char>
EditBoxLines::Break BreakIn(const Char* s, Offset n, Offset start, const CharWidths* widths_, double wrapWidth_) {
    constexpr Offset kMaxLineUnits = EditBoxLines::kMaxLineUnits;
    double x = 0;
    Offset lastChance = -1;  // latest place after `start` where the line may wrap
    // Spaces, which hang past the edge, and characters without width would
    // otherwise make one line of a whole paragraph, and a paint as dear as it.
    const Offset limit = n - start > kMaxLineUnits ? start + kMaxLineUnits : n;
    const float* ascii = widths_ ? widths_->ascii() : UnitWidths();
    // x + w > wrapWidth_ for x and w in whole 64ths. A wrap width beyond any line's (or none
    // at all) is left to the floating walk.
    const std::int32_t* fixed = nullptr;
    std::int64_t wrapFixed = 0;
    if constexpr (sizeof(Char) == 1) {
        if (std::abs(wrapWidth_) < 1e12) fixed = widths_ ? widths_->asciiFixed() : UnitWidthsFixed();
        if (fixed) wrapFixed = static_cast<std::int64_t>(std::floor(wrapWidth_ * 64));
    }
    for (Offset i = start; i < n;) {
        // Printable ASCII first, by the same rules as below with nothing to look up: a
        // listing has no other characters. A compact text's bytes go in whole 64ths where the
        // widths are, since an integer sum is the same as the floating one then and quicker
        // to make, eight at a time while all eight fit.
        if constexpr (sizeof(Char) == 1) {
            const double scaled = x * 64;
            if (fixed && scaled == std::floor(scaled) && scaled < 1e15) {
                auto xf = static_cast<std::int64_t>(scaled);
                // None of the eight can wrap then, and only where the last space among them is
                // matters.
                constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
                while (i + 8 <= limit) {
                    std::uint64_t v;
                    std::memcpy(&v, s + i, 8);
                    // Any byte below 0x20 or above 0x7E leaves it to the walk below.
                    if (((v - 0x20 * kOnes) | (v + (0x7F - 0x7E) * kOnes) | v) & kHigh) break;
                    const auto* b = reinterpret_cast<const unsigned char*>(s + i);
                    const std::int64_t sum =
                        (std::int64_t{fixed[b[0]]} + fixed[b[1]]) + (std::int64_t{fixed[b[2]]} + fixed[b[3]]) +
                        ((std::int64_t{fixed[b[4]]} + fixed[b[5]]) + (std::int64_t{fixed[b[6]]} + fixed[b[7]]));
                    if (xf + sum > wrapFixed) break;
                    const std::uint64_t t = v ^ (0x20 * kOnes);
                    const std::uint64_t spaces = ~(((t & ~kHigh) + ~kHigh) | t) & kHigh;
                    if (spaces) lastChance = i + (63 - std::countl_zero(spaces)) / 8 + 1;
                    xf += sum;
                    i += 8;
                }
                for (; i < limit; ++i) {
                    const unsigned u = static_cast<unsigned char>(s[i]);
                    if (u - 0x20u >= 0x5Fu) break;
                    const std::int64_t w = fixed[u];
                    if (u == ' ') {
                        xf += w;
                        lastChance = i + 1;
                        continue;
                    }
                    if (xf + w > wrapFixed && i > start) return {lastChance > start ? lastChance : i, true};
                    xf += w;
                }
                x = static_cast<double>(xf) / 64;
            }
        }
        for (; i < limit; ++i) {
            const char16_t u = static_cast<std::make_unsigned_t<Char>>(s[i]);
            if (static_cast<char16_t>(u - 0x20) >= 0x5F) break;
            const double w = ascii[u];
            if (u == u' ') {
                x += w;
                lastChance = i + 1;
                continue;
            }
            if (x + w > wrapWidth_ && i > start) return {lastChance > start ? lastChance : i, true};
            x += w;
        }
        if (i >= n) break;
        const char16_t u = static_cast<std::make_unsigned_t<Char>>(s[i]);
        if (u == u'\r') return {i + 1 < n && s[i + 1] == u'\n' ? i + 2 : i + 1, true};
        if (u == u'\n') return {i + 1, true};
        if (i >= limit) return {i, true};
        int units = 1;
        double w = 1.0;
        if (widths_) {
            w = WidthAt(*widths_, s, n, i, &units);
        } else if (IsHighSurrogate(u) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
            units = 2;
        }
        if (IsSpace(u)) {
            // Spaces never push a line over the edge: they stay at its end.
            x += w;
            i += units;
            lastChance = i;
            continue;
        }
        const bool ideograph = IsIdeographic(u);
        if (ideograph && i > start) lastChance = i;
        if (x + w > wrapWidth_ && i > start) return {lastChance > start ? lastChance : i, true};
        x += w;
        i += units;
        if (ideograph) lastChance = i;
    }
    return {n, false};
}

// Where a line of a listing ends, a piece ("4A ") at a time: each piece fits if its two digits
// do, and its space hangs past the edge as any space does, which is the break BreakIn finds at
// a third of its lookups. Widths are in whole 64ths, a non-digit's beyond any line. False
// where the text from `start` stops reading as pieces before the line ends: BreakIn decides.
bool PiecesBreak(const char* text, Offset n, Offset start, const std::int64_t* digits, std::int64_t space,
                 std::int64_t wrapFixed, EditBoxLines::Break* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const Offset limit = std::min(n, start + EditBoxLines::kMaxLineUnits);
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

EditBoxLines::Break EditBoxLines::breakAfter(Offset start) const {
    const CharWidths* widths = widths_.get();
    if (text_.isCompact()) {
        Break b;
        if (piecesWrap_ &&
            PiecesBreak(text_.bytes().data(), size(), start, pieceWidths_.data(), pieceSpace_, wrapFixed_, &b)) {
            return b;
        }
        return BreakIn(text_.bytes().data(), size(), start, widths, wrapWidth_);
    }
    return BreakIn(text_.units().data(), size(), start, widths, wrapWidth_);
}

void EditBoxLines::wrapAll() const {
    starts_.clear();
    seams_.clear();
    wrapped_ = true;
    period_ = 0;
    open_ = !wrapAsListing();
}

void EditBoxLines::preparePieces() const {
    // As BreakIn's walk in whole 64ths, where it takes that walk.
    const std::int32_t* fixed = widths_ ? widths_->asciiFixed() : UnitWidthsFixed();
    piecesWrap_ = false;
    if (!fixed || !(std::abs(wrapWidth_) < 1e12)) return;
    wrapFixed_ = static_cast<std::int64_t>(std::floor(wrapWidth_ * 64));
    // Beyond any line, also two of them.
    const std::int64_t notDigit = wrapFixed_ + (std::int64_t{1} << 40);
    pieceWidths_.fill(notDigit);
    std::int64_t widest = 0;
    for (const char c : std::string_view("0123456789ABCDEFabcdef")) {
        const auto u = static_cast<unsigned char>(c);
        pieceWidths_[u] = fixed[u];
        widest = std::max<std::int64_t>(widest, fixed[u]);
    }
    pieceSpace_ = fixed[' '];
    piecesWrap_ = 2 * widest <= wrapFixed_;
}

bool EditBoxLines::wrapAsListing() const {
    const Offset n = size();
    if (!text_.isCompact() || n < 6 || n % 3 != 0 || text_[n - 1] != u' ') return false;
    // Every character that may stand in a listing as wide as a space, in both measures.
    const float* ascii = widths_ ? widths_->ascii() : UnitWidths();
    const std::int32_t* fixed = widths_ ? widths_->asciiFixed() : UnitWidthsFixed();
    if (!fixed) return false;
    for (const char c : std::string_view("0123456789ABCDEFabcdef")) {
        const auto u = static_cast<unsigned char>(c);
        if (ascii[u] != ascii[' '] || fixed[u] != fixed[' ']) return false;
    }
    // A single space after every pair and nowhere else: n / 3 pairs and n / 3 spaces, the
    // last byte one of them.
    const ListingCheck check = CheckListingOfBytes(text_.bytes(), CodePageId::k936);
    if (check.oddPieces != 0 || check.pieces * 3 != n) return false;
    // Each line then ends after the same number of pieces; the first tells how many.
    const Break first = breakAfter(0);
    if (!first.more || first.next % 3 != 0) return false;
    period_ = first.next;
    return true;
}

void EditBoxLines::unfold() const {
    if (period_ <= 0) return;
    const Offset n = size();
    starts_.clear();
    starts_.reserve(static_cast<std::size_t>(n / period_ + 1));
    for (Offset start = period_; start < n; start += period_) starts_.push_back(start);
    period_ = 0;
}

// Drops the lines from the one before `pos` on; they are walked again when asked for.
// Starting one line earlier lets that line take back what now fits.
void EditBoxLines::reopenFrom(Offset pos) const {
    settleUpTo(pos, -1);
    const Offset line = std::max<Offset>(0, static_cast<Offset>(starts_.upperBound(pos)) - 2);
    starts_.truncate(static_cast<std::size_t>(line) + 1);
    seams_.clear();  // all of them lay behind `pos`
    open_ = true;
}

// Only the last line walked can be changed by an edit after its start: its first word may be
// what the line before it now takes back, or its start may now be the text's end.
void EditBoxLines::rewalkLastLine() const {
    if (starts_.size() < 2) return;
    const Break b = breakAfter(starts_[starts_.size() - 2]);
    if (b.more && b.next == starts_.back()) return;
    starts_.truncate(starts_.size() - 1);
    if (b.more) {
        starts_.push_back(b.next);
    } else {
        open_ = false;
    }
}

void EditBoxLines::walkTail(Offset pos, Offset line, Offset maxLines) const {
    if (!open_ || (starts_.back() > pos && static_cast<Offset>(starts_.size()) > line)) return;
    // The walk goes on from the last start, which every seam before it may still move.
    settleUpTo(size(), static_cast<Offset>(starts_.size()));
    bool first = true;
    for (Offset start = starts_.back(); open_ && (start <= pos || static_cast<Offset>(starts_.size()) <= line);) {
        if (maxLines == 0) return;
        const Break b = breakAfter(start);
        if (!b.more) {
            open_ = false;
            return;
        }
        // Room for as many more lines as the rest holds at this line's length, with some to
        // spare, instead of growing the starts step by step over a long text. Not after a
        // short line, which says little of the rest.
        if (first && b.next - start >= 16) {
            const auto more = static_cast<std::size_t>((size() - b.next) / (b.next - start));
            starts_.reserve(starts_.size() + more + more / 8 + 16);
        }
        first = false;
        starts_.push_back(b.next);
        start = b.next;
        if (maxLines > 0) --maxLines;
    }
}

void EditBoxLines::ensure() const {
    if (!wrapped_) wrapAll();
}

void EditBoxLines::settle(Offset maxLines) const {
    ensure();
    if (!seams_.empty()) {
        settleUpTo(size(), static_cast<Offset>(starts_.size()), maxLines);
        if (maxLines >= 0) return;
    }
    walkTail(size(), static_cast<Offset>(starts_.size()) + size(), maxLines);
}

void EditBoxLines::settleUpTo(Offset pos, Offset line, Offset maxLines) const {
    // In slices, so that a query stops as soon as what it reads is exact.
    constexpr Offset kSlice = 4096;
    while (!seams_.empty()) {
        const std::size_t seam = seams_.front();
        if (static_cast<Offset>(seam) > line + 1 && starts_[seam - 1] > pos) return;
        if (maxLines == 0) return;
        const Offset slice = maxLines < 0 ? kSlice : std::min(maxLines, kSlice);
        rewrap(seam, seam, 0, 0, slice);
        if (maxLines > 0) maxLines -= slice;
    }
}

bool EditBoxLines::rewrap(std::size_t from, std::size_t keptFrom, Offset delta, Offset changedEnd,
                          Offset maxLines) const {
    const std::size_t size = starts_.size();
    std::vector<Offset> fresh;
    LineStarts::Cursor kept(starts_, keptFrom);  // first kept wrap point not behind the new ones
    Offset start = starts_[from - 1];
    Offset past = 0;  // lines wrapped past `changedEnd`
    bool met = false, ended = false;
    for (;;) {
        const Break b = breakAfter(start);
        if (!b.more) {
            ended = true;
            break;
        }
        // From a common wrap point on, the kept ones follow from the text as
        // before: a line's end depends only on the text from its start on.
        while (kept.index() < size && *kept + delta < b.next) ++kept;
        if (kept.index() < size && *kept + delta == b.next) {
            met = true;
            break;
        }
        fresh.push_back(b.next);
        start = b.next;
        // Past every kept start the rest is the open tail, from a start that is exact.
        if (open_ && kept.index() >= size) break;
        if (b.next >= changedEnd && maxLines >= 0 && ++past >= maxLines) break;
    }
    if (ended || (open_ && !met && kept.index() >= size)) {
        starts_.truncate(from);
        for (const Offset f : fresh) starts_.push_back(f);
        seams_.clear();  // none lay before `from`
        if (ended) open_ = false;
        return true;
    }
    starts_.replace(from, kept.index(), fresh, delta);
    const std::size_t joint = from + fresh.size();  // where the kept wrap points now begin
    // Seams among the replaced starts are gone; later ones move with their lines.
    std::vector<std::size_t> seams;
    if (!met) seams.push_back(joint);
    for (std::size_t s : seams_) {
        if (s > kept.index()) seams.push_back(s - kept.index() + joint);
    }
    seams_ = std::move(seams);
    return met;
}

void EditBoxLines::replace(Offset pos, Offset length, TextRef with) {
    pos = std::clamp<Offset>(pos, 0, size());
    length = std::clamp<Offset>(length, 0, size() - pos);
    if (length == 0 && with.empty()) return;
    if (period_ > 0) unfold();
    if (!wrapped_) {
        text_.replace(pos, length, with);
        return;
    }
    ensure();
    if (open_ && pos >= starts_.back()) {
        text_.replace(pos, length, with);
        rewalkLastLine();
        return;
    }
    // Wrap points are exact up to the change, and may be guesses after it.
    settleUpTo(pos, -1);
    // The line holding `pos`, and the one before it, since a shorter first word
    // may now fit at its end.
    const Offset hit = static_cast<Offset>(starts_.upperBound(pos)) - 1;
    const std::size_t first = std::max<Offset>(0, hit - 1);
    // Old wrap points inside the replaced text are gone; later ones move along.
    const std::size_t keptFrom =
        starts_.lowerBound(static_cast<std::size_t>(hit) + 1, pos + length);
    text_.replace(pos, length, with);
    // The new text is wrapped whole, which costs what inserting it did. Past
    // it, when the old wrap points do not line up again within this many
    // lines (a long paragraph of equal words), the rest is left to settling
    // so that a keystroke stays quick.
    constexpr Offset kMaxLines = 2000;
    rewrap(first + 1, keptFrom, with.size() - length, pos + with.size(), kMaxLines);
}

Offset EditBoxLines::lineCount() const {
    ensure();
    if (period_ > 0) return (size() + period_ - 1) / period_;
    walkTail(size(), static_cast<Offset>(starts_.size()) + size());
    return static_cast<Offset>(starts_.size());
}

bool EditBoxLines::hasLine(Offset line) const {
    if (line < 0) return false;
    ensure();
    if (period_ > 0) return line < lineCount();
    settleUpTo(-1, line - 1);
    walkTail(-1, line);
    return line < static_cast<Offset>(starts_.size());
}

Offset EditBoxLines::lineStart(Offset line) const {
    ensure();
    if (period_ > 0) return std::clamp<Offset>(line, 0, lineCount() - 1) * period_;
    settleUpTo(-1, line);
    walkTail(-1, line);
    return starts_[std::clamp<Offset>(line, 0, starts_.size() - 1)];
}

Offset EditBoxLines::lineNext(Offset line) const {
    ensure();
    if (period_ > 0) return std::min(lineStart(line) + period_, size());
    settleUpTo(-1, line + 1);
    walkTail(-1, line + 1);
    line = std::clamp<Offset>(line, 0, starts_.size() - 1);
    return line + 1 < static_cast<Offset>(starts_.size()) ? starts_[line + 1] : size();
}

bool EditBoxLines::endsWithBreak(Offset line) const {
    const Offset next = lineNext(line);
    if (next <= lineStart(line)) return false;
    const char16_t last = text_[next - 1];
    return last == u'\n' || last == u'\r';
}

Offset EditBoxLines::lineEnd(Offset line) const {
    const Offset start = lineStart(line);
    Offset end = lineNext(line);
    auto at = [&](Offset i) { return text_[i]; };
    if (end > start && at(end - 1) == u'\n') {
        --end;
        if (end > start && at(end - 1) == u'\r') --end;
    } else if (end > start && at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

Offset EditBoxLines::lineAt(Offset pos, bool upstream) const {
    ensure();
    if (period_ > 0) {
        // A listing has no line breaks: a position where a line wraps may belong to either.
        pos = std::clamp<Offset>(pos, 0, size());
        const Offset line = std::min(pos / period_, lineCount() - 1);
        return upstream && line > 0 && line * period_ == pos ? line - 1 : line;
    }
    settleUpTo(pos, -1);
    walkTail(pos, -1);
    Offset line = static_cast<Offset>(starts_.upperBound(pos)) - 1;
    line = std::max<Offset>(0, line);
    if (upstream && line > 0 && starts_[line] == pos && !endsWithBreak(line - 1)) --line;
    return line;
}

}  // namespace marvek

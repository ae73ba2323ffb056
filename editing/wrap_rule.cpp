#include "editing/wrap_rule.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace marvek {

namespace {

bool IsSpace(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000; }

// Ideographs and kana may break before or after any of them, as in any
// Chinese or Japanese text, without waiting for a space.
bool IsIdeographic(char16_t u) {
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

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

// The rule every step of a line's walk follows: a character that would push the line past its
// edge, unless it is the line's first, starts the next line, which then begins after the last
// space or ideograph in it, or else at that character. Spaces hang past the edge.
struct LineWalk {
    Offset start;
    Offset lastChance = -1;  // latest place after `start` where the line may wrap

    template <typename Width>
    bool overflows(Width x, Width w, Width edge, Offset i) const {
        return x + w > edge && i > start;
    }
    WrapRule::Break breakBefore(Offset i) const { return {lastChance > start ? lastChance : i, true}; }
};

// The quick walk over a compact text's printable ASCII from i on, in whole 64ths, an integer
// sum being the same as the floating one then and quicker to make; eight at a time while all
// eight fit. Moves i and xf past what fits; true, with the line's end in *out, where a byte
// does not fit.
bool WalkAsciiFixed(const char* s, Offset& i, Offset limit, const std::int32_t* fixed, std::int64_t wrapFixed,
                    std::int64_t& xf, LineWalk& walk, WrapRule::Break* out) {
    // None of the eight can wrap then, and only where the last space among them is matters.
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
        if (spaces) walk.lastChance = i + (63 - std::countl_zero(spaces)) / 8 + 1;
        xf += sum;
        i += 8;
    }
    for (; i < limit; ++i) {
        const unsigned u = static_cast<unsigned char>(s[i]);
        if (u - 0x20u >= 0x5Fu) break;
        const std::int64_t w = fixed[u];
        if (u == ' ') {
            xf += w;
            walk.lastChance = i + 1;
            continue;
        }
        if (walk.overflows(xf, w, wrapFixed, i)) {
            *out = walk.breakBefore(i);
            return true;
        }
        xf += w;
    }
    return false;
}

// The same walk over bytes or code units: a compact text has no surrogates and no ideographs.
template <class Char>
WrapRule::Break BreakIn(const Char* s, Offset n, Offset start, const CharWidths* widths_, double wrapWidth_) {
    constexpr Offset kMaxLineUnits = WrapRule::kMaxLineUnits;
    double x = 0;
    LineWalk walk{start};
    // Spaces, which hang past the edge, and characters without width would
    // otherwise make one line of a whole paragraph, and a paint as dear as it.
    const Offset limit = n - start > kMaxLineUnits ? start + kMaxLineUnits : n;
    const float* ascii = widths_ ? widths_->ascii() : UnitWidths();
    // A wrap width beyond any line's (or none at all) is left to the floating walk.
    const std::int32_t* fixed = nullptr;
    std::int64_t wrapFixed = 0;
    if constexpr (sizeof(Char) == 1) {
        if (std::abs(wrapWidth_) < 1e12) fixed = widths_ ? widths_->asciiFixed() : UnitWidthsFixed();
        if (fixed) wrapFixed = static_cast<std::int64_t>(std::floor(wrapWidth_ * 64));
    }
    for (Offset i = start; i < n;) {
        // Printable ASCII first, with nothing to look up: a listing has no other characters.
        if constexpr (sizeof(Char) == 1) {
            const double scaled = x * 64;
            if (fixed && scaled == std::floor(scaled) && scaled < 1e15) {
                auto xf = static_cast<std::int64_t>(scaled);
                WrapRule::Break end;
                if (WalkAsciiFixed(s, i, limit, fixed, wrapFixed, xf, walk, &end)) return end;
                x = static_cast<double>(xf) / 64;
            }
        }
        for (; i < limit; ++i) {
            const char16_t u = static_cast<std::make_unsigned_t<Char>>(s[i]);
            if (static_cast<char16_t>(u - 0x20) >= 0x5F) break;
            const double w = ascii[u];
            if (u == u' ') {
                x += w;
                walk.lastChance = i + 1;
                continue;
            }
            if (walk.overflows(x, w, wrapWidth_, i)) return walk.breakBefore(i);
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
            x += w;
            i += units;
            walk.lastChance = i;
            continue;
        }
        const bool ideograph = IsIdeographic(u);
        if (ideograph && i > start) walk.lastChance = i;
        if (walk.overflows(x, w, wrapWidth_, i)) return walk.breakBefore(i);
        x += w;
        i += units;
        if (ideograph) walk.lastChance = i;
    }
    return {n, false};
}

}  // namespace

WrapRule::WrapRule(std::shared_ptr<const CharWidths> widths, double wrapWidth)
    : widths_(std::move(widths)),
      wrapWidth_(wrapWidth),
      wrapFixed_(std::abs(wrapWidth) < 1e12 ? static_cast<std::int64_t>(std::floor(wrapWidth * 64)) : 0) {}

WrapRule::~WrapRule() = default;

std::shared_ptr<const WrapRule> WrapRule::measured(std::shared_ptr<const CharWidths> widths, double wrapWidth) const {
    return std::make_shared<const WrapRule>(std::move(widths), wrapWidth);
}

const float* WrapRule::asciiWidths() const { return widths_ ? widths_->ascii() : UnitWidths(); }

const std::int32_t* WrapRule::asciiFixed() const { return widths_ ? widths_->asciiFixed() : UnitWidthsFixed(); }

WrapRule::Break WrapRule::breakAfter(const BoxText& text, Offset start) const {
    if (text.isCompact()) return BreakIn(text.bytes().data(), text.size(), start, widths_.get(), wrapWidth_);
    return BreakIn(text.units().data(), text.size(), start, widths_.get(), wrapWidth_);
}

Offset WrapRule::period(const BoxText&) const { return 0; }

std::shared_ptr<const WrapRule> PlainWrapRule() {
    static const auto plain = std::make_shared<const WrapRule>();
    return plain;
}

}  // namespace marvek

#include "links/piece_map.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/pieces.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvek {
namespace {

// Which of 64 bytes may begin a two-byte unit (core/pieces.h) and which are spaces, bit k for
// byte k.
struct WindowBits {
    std::uint64_t high, spaces;
};

#if defined(__SSE2__)
// All ones where lo <= x <= hi, as signed bytes.
inline __m128i Between(__m128i x, std::uint8_t lo, std::uint8_t hi) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(lo - 1))),
                         _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(hi + 1)), x));
}

template <Stepping S>
inline WindowBits BitsOf(const std::uint8_t* p) {
    WindowBits bits{0, 0};
    const __m128i space = _mm_set1_epi8(0x20);
    for (int k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        __m128i high = x;
        if constexpr (S == Stepping::kShiftJis)
            high = _mm_or_si128(Between(x, kShiftJisLeads[0][0], kShiftJisLeads[0][1]),
                                Between(x, kShiftJisLeads[1][0], kShiftJisLeads[1][1]));
        bits.high |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(high))) << (16 * k);
        bits.spaces |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, space))))
                       << (16 * k);
    }
    return bits;
}
#else
// The low bit of each of eight bytes, gathered into eight bits.
constexpr std::uint64_t Gather(std::uint64_t lowBits) { return (lowBits * 0x0102040810204080ull) >> 56; }

template <Stepping S>
inline WindowBits BitsOf(const std::uint8_t* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    WindowBits bits{0, 0};
    for (int k = 0; k < 8; ++k) {
        std::uint64_t word;
        std::memcpy(&word, p + 8 * k, 8);
        const std::uint64_t x = word ^ 0x2020202020202020ull;  // 0 where a space is
        const std::uint64_t space = (~(((x & kLow7) + kLow7) | x | kLow7)) >> 7;
        bits.high |= Gather((word >> 7) & kOnes) << (8 * k);
        bits.spaces |= Gather(space) << (8 * k);
    }
    if constexpr (S == Stepping::kShiftJis) {
        bits.high = 0;
        for (int k = 0; k < 64; ++k) bits.high |= static_cast<std::uint64_t>(StartsTwoByteUnit(S, p[k])) << k;
    }
    return bits;
}
#endif

// The separators of the 64 bytes from in[i] on (window holds them, zeros after the end) and
// where the next window starts: past the unit that crosses the window's end.
struct WindowCut {
    std::uint64_t separators;
    std::int64_t next;
};

template <Stepping S>
WindowCut CutWindow(const std::uint8_t* window, const std::uint8_t* in, std::int64_t n, std::int64_t i) {
    if constexpr (IsDoubleByte(S)) {
        const WindowBits bits = BitsOf<S>(window);
        return {Separators(bits.high, bits.spaces), i + 64 + static_cast<std::int64_t>(UnitLeads(bits.high) >> 63)};
    } else {
        // Bytes of 0x80 or above need the units themselves; a window of ASCII does not.
        const WindowBits bits = BitsOf<Stepping::kHighBit>(window);
        if (bits.high == 0) return {bits.spaces, i + 64};
        std::uint64_t separators = 0;
        std::int64_t k = i;
        for (; k < i + 64 && k < n; k += static_cast<std::int64_t>(UnitLength<S>(in + k, static_cast<std::size_t>(n - k))))
            separators |= static_cast<std::uint64_t>(in[k] == 0x20) << (k - i);
        return {separators, std::max(k, i + 64)};
    }
}

template <Stepping S>
void MarkStarts(const std::uint8_t* in, std::int64_t n, std::vector<std::uint64_t>& starts) {
    std::uint8_t last[64];
    for (std::int64_t i = 0; i < n;) {
        const std::uint8_t* window = in + i;
        if (n - i < 64) {  // zeros after the end: neither spaces nor bytes >= 0x80
            std::memset(last, 0, sizeof last);
            std::memcpy(last, window, static_cast<std::size_t>(n - i));
            window = last;
        }
        const WindowCut cut = CutWindow<S>(window, in, n, i);
        const auto w = static_cast<std::size_t>((i + 1) >> 6);
        const int shift = static_cast<int>((i + 1) & 63);
        starts[w] |= cut.separators << shift;
        if (shift != 0) starts[w + 1] |= cut.separators >> (64 - shift);
        i = cut.next;
    }
}

}  // namespace

PieceMap PieceMap::Of(std::string_view listing, std::int64_t decoded, bool allPairs, Stepping stepping) {
    PieceMap map;
    const auto n = static_cast<std::int64_t>(listing.size());
    if (decoded <= 0 || n == 0) return map;
    if (allPairs) {
        map.runs_ = std::min(decoded, (n + 1) / 3);
        map.bytes_ = std::min(3 * map.runs_, n);
        return map;
    }
    // Pieces start at the first byte and after every separator, 64 bytes a window; a window
    // that ends on the first byte of a unit leaves the unit's second byte to the one before.
    map.regular_ = false;
    const auto* in = reinterpret_cast<const std::uint8_t*>(listing.data());
    const auto words = static_cast<std::size_t>((n + 63) / 64);
    // One word more, for the bits of a last space that would start a piece at the end: a
    // final space starts none, and those bits are dropped.
    map.starts_.assign(words + 1, 0);
    map.starts_[0] = 1;
    switch (stepping) {
    case Stepping::kHighBit: MarkStarts<Stepping::kHighBit>(in, n, map.starts_); break;
    case Stepping::kShiftJis: MarkStarts<Stepping::kShiftJis>(in, n, map.starts_); break;
    case Stepping::kGb18030: MarkStarts<Stepping::kGb18030>(in, n, map.starts_); break;
    case Stepping::kUtf8: MarkStarts<Stepping::kUtf8>(in, n, map.starts_); break;
    case Stepping::kSingleByte: MarkStarts<Stepping::kSingleByte>(in, n, map.starts_); break;
    }
    if (n % 64 != 0) map.starts_[words - 1] &= (std::uint64_t{1} << (n % 64)) - 1;
    map.starts_.resize(words);
    map.before_.resize(words);
    std::int64_t count = 0;
    for (std::size_t w = 0; w < words; ++w) {
        map.before_[w] = count;
        count += std::popcount(map.starts_[w]);
    }
    map.runs_ = count;
    map.bytes_ = n;
    if (decoded < count) {
        map.bytes_ = map.startOn(RunMap::kA, decoded);
        map.runs_ = decoded;
    }
    return map;
}

std::int64_t PieceMap::startOn(Side side, std::int64_t run) const {
    run = std::clamp<std::int64_t>(run, 0, runs_);
    if (side == RunMap::kB) return run;
    if (run == runs_) return bytes_;
    if (regular_) return 3 * run;
    // The word that holds the start, then the bit.
    const auto it = std::upper_bound(before_.begin(), before_.end(), run) - 1;
    const auto w = static_cast<std::size_t>(it - before_.begin());
    std::uint64_t bits = starts_[w];
    for (std::int64_t k = run - *it; k > 0; --k) bits &= bits - 1;
    return static_cast<std::int64_t>(w) * 64 + std::countr_zero(bits);
}

std::int64_t PieceMap::runAt(Side side, std::int64_t pos) const {
    pos = std::max<std::int64_t>(pos, 0);
    if (pos >= total(side)) return runs_;
    if (side == RunMap::kB) return pos;
    if (regular_) return pos / 3;
    const auto w = static_cast<std::size_t>(pos >> 6);
    const std::uint64_t upTo = (pos & 63) == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << ((pos & 63) + 1)) - 1;
    return before_[w] + std::popcount(starts_[w] & upTo) - 1;
}

RunMap::Cover PieceMap::cover(Side side, Range range) const { return CoverOf(*this, side, range); }

}  // namespace marvek

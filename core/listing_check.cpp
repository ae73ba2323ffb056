#include "core/listing_check.h"

#include "core/detail/kernels.h"

namespace marvek {

// The operation, on the best path this processor runs (core/code_paths.h); the kernels below.
ListingCheck CheckListing(const Text& listing, CodePageId codePage) { return CheckListingOn(BestPath(), listing, codePage); }
ListingCheck CheckListingOfBytes(std::string_view listing, CodePageId codePage) {
    return CheckListingOfBytesOn(BestPath(), listing, codePage);
}

ListingCheck CheckListingOn(Path path, const Text& listing, CodePageId codePage) {
    return CheckListingOfBytesOn(path, listing.view(), codePage);
}
ListingCheck CheckListingOfBytesOn(Path path, std::string_view listing, CodePageId codePage) {
    const std::string_view bytes = UpToZero(listing);
    return kernels::For(path).checkListing[kernels::Index(SteppingOf(codePage))](
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

namespace {

constexpr bool IsHexDigit(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}

inline void CountPiece(const std::uint8_t* in, std::size_t start, std::size_t end, ListingCheck& c) {
    const bool pair = end - start == 2 && IsHexDigit(in[start]) && IsHexDigit(in[start + 1]);
    if (!pair) {
        if (c.oddPieces == 0) {
            c.firstOddPiece = c.pieces;
            c.firstOddByte = static_cast<std::int64_t>(start);
        }
        ++c.oddPieces;
    }
    ++c.pieces;
}

// One piece from i; returns where the next starts.
template <Stepping S>
inline std::size_t CheckPiece(const std::uint8_t* in, std::size_t n, std::size_t i, ListingCheck& c) {
    const PieceBounds e = PieceAt<S>(in, n, i);
    CountPiece(in, i, e.end, c);
    return e.next;
}

}  // namespace

template <Stepping S>
ListingCheck kernels::CheckListingScalar(const std::uint8_t* in, std::size_t n) {
    ListingCheck c;
    for (std::size_t i = 0; i < n;) i = CheckPiece<S>(in, n, i, c);
    return c;
}
template ListingCheck kernels::CheckListingScalar<Stepping::kHighBit>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingScalar<Stepping::kShiftJis>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingScalar<Stepping::kGb18030>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingScalar<Stepping::kUtf8>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingScalar<Stepping::kSingleByte>(const std::uint8_t*, std::size_t);

#if MARVEK_HAVE_AVX2
namespace {

// Whether the 96 bytes at in are 32 pieces "XY " of hex digits: a space at every third
// byte, a hex digit at every other one. Such bytes hold no byte >= 0x80 (no digit is one),
// so the decoder cuts them exactly there.
MARVEK_AVX2 bool IsPairBlock(const std::uint8_t* in) {
    // The movemask of spaces at every third byte, for the vectors at offsets 0, 32 and 64.
    static constexpr std::uint32_t kSpaces[3] = {0x24924924u, 0x49249249u, 0x92492492u};
    for (int j = 0; j < 3; ++j) {
        const __m256i x = Load32(in + 32 * j);
        const __m256i digit = _mm256_or_si256(_mm256_or_si256(Between(x, '0', '9'), Between(x, 'A', 'F')),
                                              Between(x, 'a', 'f'));
        const auto spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x20))));
        const auto digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(digit));
        if (spaces != kSpaces[j] || digits != ~kSpaces[j]) return false;
    }
    return true;
}

// Any listing, 32 bytes at a time, with bit masks and no branch per piece, as the decoder's
// window does: i is where a piece starts and more than 32 bytes remain. Counts every piece
// that ends inside the window and returns the bytes used, 0 if no piece ends there.
template <Stepping S>
MARVEK_AVX2 std::size_t CheckWindowAvx2(const std::uint8_t* in, std::size_t i, ListingCheck& c) {
    const __m256i x = Load32(in + i);
    const __m256i digit = _mm256_or_si256(_mm256_or_si256(Between(x, '0', '9'), Between(x, 'A', 'F')), Between(x, 'a', 'f'));
    // The separators as the decoder finds them.
    const std::uint64_t separators = SeparatorMask<S>(x);
    if (separators == 0) return 0;
    const int last = 31 - __builtin_clz(static_cast<std::uint32_t>(separators));
    // Pieces start at the window's start and after every separator but the last; a good one
    // is a digit, a digit, and its separator.
    const std::uint64_t starts = ((separators & ~(std::uint64_t{1} << last)) << 1) | 1;
    const std::uint64_t digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(digit));
    const std::uint64_t good = starts & digits & (digits >> 1) & (separators >> 2);
    const std::uint64_t odd = starts & ~good;
    if (odd != 0 && c.oddPieces == 0) {
        const int p = __builtin_ctzll(odd);
        c.firstOddPiece = c.pieces + __builtin_popcountll(starts & ((std::uint64_t{1} << p) - 1));
        c.firstOddByte = static_cast<std::int64_t>(i) + p;
    }
    c.pieces += __builtin_popcountll(starts);
    c.oddPieces += __builtin_popcountll(odd);
    return static_cast<std::size_t>(last) + 1;
}

}  // namespace

// Blocks of 32 good pairs where they fit, windows of any pieces elsewhere, and single pieces
// where neither serves (long pieces, the end). After a block that is not one the next 16 steps
// go without one, so that a messy listing does not pay for a try at every step.
template <Stepping S>
MARVEK_AVX2 ListingCheck kernels::CheckListingAvx2(const std::uint8_t* in, std::size_t n) {
    constexpr int kStepsAfterMiss = 16;
    ListingCheck c;
    int wait = 0;
    for (std::size_t i = 0; i < n;) {
        if (wait > 0) {
            --wait;
        } else if (n - i >= 96) {
            if (IsPairBlock(in + i)) {
                c.pieces += 32;
                i += 96;
                continue;
            }
            wait = kStepsAfterMiss;
        }
        if (n - i > 32) {
            const std::size_t used = CheckWindowAvx2<S>(in, i, c);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        i = CheckPiece<S>(in, n, i, c);
    }
    return c;
}
template ListingCheck kernels::CheckListingAvx2<Stepping::kHighBit>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingAvx2<Stepping::kShiftJis>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingAvx2<Stepping::kGb18030>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingAvx2<Stepping::kUtf8>(const std::uint8_t*, std::size_t);
template ListingCheck kernels::CheckListingAvx2<Stepping::kSingleByte>(const std::uint8_t*, std::size_t);
#endif

}  // namespace marvek

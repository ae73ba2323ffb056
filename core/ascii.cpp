#include "core/ascii.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvek {
namespace {

#if defined(__SSE2__)
__m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Bytes for which match(sixteen bytes) sets the lane to FF: each lane's 1 summed by SAD into
// two 64-bit counts, which cannot overflow.
template <typename Match>
std::uint64_t CountBytes(const char* p, std::size_t n, Match match, std::size_t& i) {
    __m128i sums = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    for (; n - i >= 16; i += 16) sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(match(Load(p + i)), one), _mm_setzero_si128()));
    alignas(16) std::uint64_t two[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(two), sums);
    return two[0] + two[1];
}

// Units for which match(eight units) sets the lane to FFFF: lane counts grow by subtracting
// it and are summed, as the signed 16-bit numbers that _mm_madd_epi16 reads, before one could
// pass 7FFF.
template <typename Match>
std::uint64_t CountUnits(const char16_t* p, std::size_t n, Match match, std::size_t& i) {
    std::uint64_t total = 0;
    while (n - i >= 8) {
        const std::size_t steps = std::min<std::size_t>((n - i) / 8, 0x7FFF);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t k = 0; k < steps; ++k, i += 8) lanes = _mm_sub_epi16(lanes, match(Load(p + i)));
        const __m128i sums = _mm_madd_epi16(lanes, _mm_set1_epi16(1));
        alignas(16) std::uint32_t four[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(four), sums);
        total += std::uint64_t{four[0]} + four[1] + four[2] + four[3];
    }
    return total;
}
#endif

}  // namespace

std::uint64_t CountEqual(const char* p, std::size_t n, char v) {
    std::size_t i = 0;
    std::uint64_t total = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(v);
    total = CountBytes(p, n, [want](__m128i x) { return _mm_cmpeq_epi8(x, want); }, i);
#endif
    for (; i < n; ++i) total += p[i] == v;
    return total;
}

std::uint64_t CountEqual(const char16_t* p, std::size_t n, char16_t v) {
    std::size_t i = 0;
    std::uint64_t total = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(static_cast<short>(v));
    total = CountUnits(p, n, [want](__m128i x) { return _mm_cmpeq_epi16(x, want); }, i);
#endif
    for (; i < n; ++i) total += p[i] == v;
    return total;
}

std::uint64_t CountAbove0x7F(const char16_t* p, std::size_t n) {
    std::size_t i = 0;
    std::uint64_t total = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i ascii = _mm_setzero_si128();
    total = CountUnits(p, n, [=](__m128i x) { return _mm_cmpeq_epi16(_mm_and_si128(x, high), ascii); }, i);
    total = i - total;  // the units counted were the ASCII ones
#endif
    for (; i < n; ++i) total += p[i] >= 0x80;
    return total;
}

}  // namespace marvek

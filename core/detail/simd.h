// Private to the core: whether the AVX2 kernels are compiled in (x86-64 with GCC or Clang;
// the kernels carry their own target attribute, so the build needs no -mavx2), and the
// helpers they share.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MARVEK_HAVE_AVX2 1
#include <immintrin.h>
#define MARVEK_AVX2 __attribute__((target("avx2,popcnt")))
#else
#define MARVEK_HAVE_AVX2 0
#endif

#if MARVEK_HAVE_AVX2
#include <cstdint>

#include "core/pieces.h"

namespace marvek {
// 32 bytes from p, which need not be aligned: input at any offset, or a constant table.
MARVEK_AVX2 inline __m256i Load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// All ones where lo <= x <= hi, compared as signed bytes: both ends ASCII, or both 80-FF.
MARVEK_AVX2 inline __m256i Between(__m256i x, char lo, char hi) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(x, _mm256_set1_epi8(static_cast<char>(lo - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(hi + 1)), x));
}

// The bytes among 32 that may begin a two-byte unit, as a movemask (core/code_pages.h).
template <Stepping S>
MARVEK_AVX2 inline std::uint32_t LeadCandidates(__m256i x) {
    if constexpr (S == Stepping::kShiftJis) {
        // As signed bytes both ranges of lead bytes lie below zero, so the compares hold.
        const __m256i leads = _mm256_or_si256(
            Between(x, static_cast<char>(kShiftJisLeads[0][0]), static_cast<char>(kShiftJisLeads[0][1])),
            Between(x, static_cast<char>(kShiftJisLeads[1][0]), static_cast<char>(kShiftJisLeads[1][1])));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(leads));
    } else {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
    }
}

// The separating spaces among 32 bytes of a listing whose first byte starts a unit, or 0 where
// the masks cannot tell them: bytes of 0x80 or above in GB18030 or UTF-8, whose units need the
// bytes themselves, so that the caller steps through them one piece at a time.
// The mask is 64 bits wide because a piece may start at bit 31, and asking whether it is one
// byte long shifts by 32: defined (and 0) in 64 bits, undefined behaviour in 32.
template <Stepping S>
MARVEK_AVX2 inline std::uint64_t SeparatorMask(__m256i x) {
    const std::uint32_t high = LeadCandidates<S>(x);
    if constexpr (!IsDoubleByte(S)) {
        if (high != 0) return 0;
    }
    const auto spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(0x20))));
    return Separators(high, spaces);
}
}  // namespace marvek
#endif

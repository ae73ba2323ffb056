// Internal: whether the AVX2 kernels are compiled in (x86-64 with GCC or Clang; the
// kernels carry their own target attribute, so the build needs no -mavx2).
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
namespace marvek {
// 32 bytes from p, which need not be aligned: input at any offset, or a constant table.
MARVEK_AVX2 inline __m256i Load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
}  // namespace marvek
#endif

// Internal: the kernels behind the three conversions, one set per code path, and the one
// place that picks a set. Every kernel works on raw bytes into a buffer its caller sized:
// encode writes 3n bytes; decode and removeSpaces write at most n and return how many.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/paths.h"
#include "core/simd.h"
#include "core/text.h"

namespace marvek::kernels {

using Encode = void (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
using Shrink = std::size_t (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

struct Set {
    Encode encode;        // TextToHex
    Shrink decode;        // HexToText: the length of the text, which ends before a decoded zero
    Shrink removeSpaces;  // RemoveSpaces
};

// The set of a path; a path this processor or build cannot run gives the scalar set.
const Set& For(Path path) noexcept;

// The result of a kernel that writes at most one byte per input byte.
inline Text ShrinkingResult(Shrink kernel, const Text& input) {
    const std::size_t n = input.size();
    Text out = Text::Uninitialized(n);
    out.Shrink(kernel(reinterpret_cast<const std::uint8_t*>(input.data()), n,
                      reinterpret_cast<std::uint8_t*>(out.MutableData())));
    return out;
}

void EncodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t DecodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t RemoveSpacesScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

#if MARVEK_HAVE_AVX2
MARVEK_AVX2 void EncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
MARVEK_AVX2 std::size_t DecodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
MARVEK_AVX2 std::size_t RemoveSpacesAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
#endif

}  // namespace marvek::kernels

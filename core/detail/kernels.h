// Private to the core: the kernels behind the conversions and the listing check, one set per
// code path, and the one table that picks a set. Every kernel works on raw bytes; those with
// a result write into a buffer their caller sized: encode writes 3n bytes; decode and
// removeSpaces write at most n and return how many. Encode also runs in place, with its input
// in the last third of its output (in == out + 2n): it reads a block of bytes before it writes
// their pieces, which end before the bytes it has yet to read. RemoveSpaces runs in place too
// (out == in): it writes no byte it has yet to read. Those that step by characters come in one
// version per Stepping, indexed by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/detail/simd.h"
#include "core/listing_check.h"
#include "core/code_paths.h"
#include "core/text.h"

namespace marvek::kernels {

using Encode = void (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
using Shrink = std::size_t (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
// space is the code page's ideographic space.
using Remove = std::size_t (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CodePageInfo::Space& space);
using Check = ListingCheck (*)(const std::uint8_t* in, std::size_t n);

inline constexpr int kSteppings = 5;
constexpr int Index(Stepping s) { return static_cast<int>(s); }

struct Set {
    Encode encode;                        // TextToHex
    Shrink decode[kSteppings];            // HexToText: the length of the text, which ends before a decoded zero
    Remove removeSpaces[kSteppings];      // RemoveSpaces
    Check checkListing[kSteppings];       // CheckListing
};

// The set of a path; a path this processor or build cannot run gives the scalar set.
const Set& For(Path path) noexcept;

// The result of a kernel that writes at most one byte per input byte: every piece takes at
// least one byte of the listing and gives at most one byte, and removing spaces only shrinks.
template <typename Kernel>
Text ShrinkingResult(std::string_view input, Kernel&& kernel) {
    const std::size_t n = input.size();
    Text out = Text::Uninitialized(n);
    out.Shrink(kernel(reinterpret_cast<const std::uint8_t*>(input.data()), n,
                      reinterpret_cast<std::uint8_t*>(out.MutableData())));
    return out;
}

void EncodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
template <Stepping S>
std::size_t DecodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
template <Stepping S>
std::size_t RemoveSpacesScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CodePageInfo::Space& space);
template <Stepping S>
ListingCheck CheckListingScalar(const std::uint8_t* in, std::size_t n);

#if MARVEK_HAVE_AVX2
MARVEK_AVX2 void EncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
template <Stepping S>
MARVEK_AVX2 std::size_t DecodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
template <Stepping S>
MARVEK_AVX2 std::size_t RemoveSpacesAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CodePageInfo::Space& space);
template <Stepping S>
MARVEK_AVX2 ListingCheck CheckListingAvx2(const std::uint8_t* in, std::size_t n);
#endif

}  // namespace marvek::kernels

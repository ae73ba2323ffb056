// Private to the core: the kernels behind the conversions and the listing check, one set per
// code path, and the one table that picks a set. Every kernel works on raw bytes; those with
// a result write into a buffer their caller sized: encode writes 3n bytes; decode and
// removeSpaces write at most n and return how many.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/detail/simd.h"
#include "core/listing_check.h"
#include "core/paths.h"

namespace marvek::kernels {

using Encode = void (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
using Shrink = std::size_t (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
using Check = ListingCheck (*)(const std::uint8_t* in, std::size_t n);

struct Set {
    Encode encode;        // TextToHex
    Shrink decode;        // HexToText: the length of the text, which ends before a decoded zero
    Shrink removeSpaces;  // RemoveSpaces
    Check checkListing;   // CheckListing
};

// The set of a path; a path this processor or build cannot run gives the scalar set.
const Set& For(Path path) noexcept;
// The set of BestPath(), chosen once.
const Set& Best() noexcept;

void EncodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t DecodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
std::size_t RemoveSpacesScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
ListingCheck CheckListingScalar(const std::uint8_t* in, std::size_t n);

#if MARVEK_HAVE_AVX2
MARVEK_AVX2 void EncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
MARVEK_AVX2 std::size_t DecodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
MARVEK_AVX2 std::size_t RemoveSpacesAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
MARVEK_AVX2 ListingCheck CheckListingAvx2(const std::uint8_t* in, std::size_t n);
#endif

}  // namespace marvek::kernels

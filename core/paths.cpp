#include "core/paths.h"

#include "core/detail/kernels.h"
#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"

namespace marvek {

bool PathAvailable(Path path) noexcept {
    switch (path) {
    case Path::kScalar:
        return true;
    case Path::kAvx2:
#if MARVEK_HAVE_AVX2
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    }
    return false;
}

Path BestPath() noexcept {
    static const Path best = PathAvailable(Path::kAvx2) ? Path::kAvx2 : Path::kScalar;
    return best;
}

namespace kernels {
namespace {
constexpr Set kScalar{EncodeScalar, DecodeScalar, RemoveSpacesScalar, CheckListingScalar};
// A set not compiled in is the scalar one.
#if MARVEK_HAVE_AVX2
constexpr Set kAvx2{EncodeAvx2, DecodeAvx2, RemoveSpacesAvx2, CheckListingAvx2};
#else
constexpr const Set& kAvx2 = kScalar;
#endif
}  // namespace

const Set& For(Path path) noexcept { return path == Path::kAvx2 && PathAvailable(Path::kAvx2) ? kAvx2 : kScalar; }

const Set& Best() noexcept {
    static const Set& best = For(BestPath());
    return best;
}

}  // namespace kernels

namespace {

Text Encode(const kernels::Set& set, const Text& text) {
    const std::size_t n = text.size();
    // n is at most kMaxTextBytes, so 3n is exact in 64 bits; a listing longer than
    // kMaxTextBytes fails in AllocateBytes with its full size.
    Text out = Text::Uninitialized(std::uint64_t{3} * n);
    set.encode(reinterpret_cast<const std::uint8_t*>(text.data()), n, reinterpret_cast<std::uint8_t*>(out.MutableData()));
    return out;
}

// The result of a kernel that writes at most one byte per input byte: every piece takes at
// least one byte of the listing and gives at most one byte, and removing spaces only shrinks.
Text ShrinkingResult(kernels::Shrink kernel, const Text& input) {
    const std::size_t n = input.size();
    Text out = Text::Uninitialized(n);
    out.Shrink(kernel(reinterpret_cast<const std::uint8_t*>(input.data()), n,
                      reinterpret_cast<std::uint8_t*>(out.MutableData())));
    return out;
}

ListingCheck Check(const kernels::Set& set, const Text& listing) {
    return set.checkListing(reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size());
}

}  // namespace

Text TextToHex(const Text& text) { return Encode(kernels::Best(), text); }
Text HexToText(const Text& listing) { return ShrinkingResult(kernels::Best().decode, listing); }
Text RemoveSpaces(const Text& text) { return ShrinkingResult(kernels::Best().removeSpaces, text); }
ListingCheck CheckListing(const Text& listing) { return Check(kernels::Best(), listing); }

Text TextToHexOn(Path path, const Text& text) { return Encode(kernels::For(path), text); }
Text HexToTextOn(Path path, const Text& listing) { return ShrinkingResult(kernels::For(path).decode, listing); }
Text RemoveSpacesOn(Path path, const Text& text) { return ShrinkingResult(kernels::For(path).removeSpaces, text); }
ListingCheck CheckListingOn(Path path, const Text& listing) { return Check(kernels::For(path), listing); }

}  // namespace marvek

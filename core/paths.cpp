#include "core/paths.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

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
// Each kernel that steps by characters once per Stepping, in the order of its values.
#define MARVEK_PER_STEPPING(kernel)                                                                 \
    {                                                                                               \
        kernel<Stepping::kHighBit>, kernel<Stepping::kShiftJis>, kernel<Stepping::kGb18030>,        \
            kernel<Stepping::kUtf8>                                                                 \
    }
constexpr Set kScalar{EncodeScalar, MARVEK_PER_STEPPING(DecodeScalar), MARVEK_PER_STEPPING(RemoveSpacesScalar),
                      MARVEK_PER_STEPPING(CheckListingScalar)};
static_assert(Index(Stepping::kHighBit) == 0 && Index(Stepping::kShiftJis) == 1 && Index(Stepping::kGb18030) == 2 &&
              Index(Stepping::kUtf8) == 3);
// A set not compiled in is the scalar one.
#if MARVEK_HAVE_AVX2
constexpr Set kAvx2{EncodeAvx2, MARVEK_PER_STEPPING(DecodeAvx2), MARVEK_PER_STEPPING(RemoveSpacesAvx2),
                    MARVEK_PER_STEPPING(CheckListingAvx2)};
#else
constexpr const Set& kAvx2 = kScalar;
#endif
#undef MARVEK_PER_STEPPING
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

Text EncodeInPlace(const kernels::Set& set, Text&& text) {
    Text out = std::move(text);
    const std::size_t n = out.size();
    if (n == 0) return out;
    out.Grow(std::uint64_t{3} * n);
    // The bytes move to the last third; the kernel reads each one before its pieces reach it.
    char* p = out.MutableData();
    std::memmove(p + 2 * n, p, n);
    set.encode(reinterpret_cast<const std::uint8_t*>(p + 2 * n), n, reinterpret_cast<std::uint8_t*>(p));
    return out;
}

// The bytes before the first zero byte, as a Text made of them would hold.
std::string_view UpToZero(std::string_view bytes) {
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    return zero ? bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data())) : bytes;
}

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

Text Decode(const kernels::Set& set, std::string_view listing, CodePageId codePage) {
    return ShrinkingResult(listing, set.decode[kernels::Index(SteppingOf(codePage))]);
}

// The code page's kernel, with its ideographic space.
auto SpaceRemover(const kernels::Set& set, CodePageId codePage) {
    const CodePageInfo& info = InfoOf(codePage);
    return [kernel = set.removeSpaces[kernels::Index(info.stepping)], &space = info.space](
               const std::uint8_t* in, std::size_t n, std::uint8_t* out) { return kernel(in, n, out, space); };
}

Text Remove(const kernels::Set& set, const Text& text, CodePageId codePage) {
    return ShrinkingResult(text.view(), SpaceRemover(set, codePage));
}

Text RemoveInPlace(const kernels::Set& set, Text&& text, CodePageId codePage) {
    Text out = std::move(text);
    auto* p = reinterpret_cast<std::uint8_t*>(out.MutableData());
    out.Shrink(SpaceRemover(set, codePage)(p, out.size(), p));
    return out;
}

ListingCheck Check(const kernels::Set& set, std::string_view listing, CodePageId codePage) {
    return set.checkListing[kernels::Index(SteppingOf(codePage))](reinterpret_cast<const std::uint8_t*>(listing.data()),
                                                                  listing.size());
}

}  // namespace

Text TextToHexOn(Path path, const Text& text) { return Encode(kernels::For(path), text); }
Text TextToHexOn(Path path, Text&& text) { return EncodeInPlace(kernels::For(path), std::move(text)); }
Text HexToTextOn(Path path, const Text& listing, CodePageId codePage) {
    return Decode(kernels::For(path), listing.view(), codePage);
}
Text HexToTextOfBytesOn(Path path, std::string_view listing, CodePageId codePage) {
    return Decode(kernels::For(path), UpToZero(listing), codePage);
}
Text RemoveSpacesOn(Path path, const Text& text, CodePageId codePage) { return Remove(kernels::For(path), text, codePage); }
Text RemoveSpacesOn(Path path, Text&& text, CodePageId codePage) {
    return RemoveInPlace(kernels::For(path), std::move(text), codePage);
}
ListingCheck CheckListingOn(Path path, const Text& listing, CodePageId codePage) {
    return Check(kernels::For(path), listing.view(), codePage);
}
ListingCheck CheckListingOfBytesOn(Path path, std::string_view listing, CodePageId codePage) {
    return Check(kernels::For(path), UpToZero(listing), codePage);
}

}  // namespace marvek

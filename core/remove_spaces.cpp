#include <array>
#include <utility>

#include "core/remove_spaces.h"

#include "core/detail/kernels.h"

namespace marvek {

// The operation, on the best path this processor runs (core/code_paths.h); the kernels below.
Text RemoveSpaces(const Text& text, CodePageId codePage) { return RemoveSpacesOn(BestPath(), text, codePage); }
Text RemoveSpaces(Text&& text, CodePageId codePage) { return RemoveSpacesOn(BestPath(), std::move(text), codePage); }

namespace {
// The code page's kernel, with its ideographic space.
auto SpaceRemover(Path path, CodePageId codePage) {
    const CodePageInfo& info = InfoOf(codePage);
    return [kernel = kernels::For(path).removeSpaces[kernels::Index(info.stepping)], &space = info.space](
               const std::uint8_t* in, std::size_t n, std::uint8_t* out) { return kernel(in, n, out, space); };
}
}  // namespace

Text RemoveSpacesOn(Path path, const Text& text, CodePageId codePage) {
    return kernels::ShrinkingResult(text.view(), SpaceRemover(path, codePage));
}
// 去空格 on a listing it takes over: the kernels write no byte they have yet to read.
Text RemoveSpacesOn(Path path, Text&& text, CodePageId codePage) {
    Text out = std::move(text);
    auto* p = reinterpret_cast<std::uint8_t*>(out.MutableData());
    out.Shrink(SpaceRemover(path, codePage)(p, out.size(), p));
    return out;
}

namespace {

// The units from in[i] on, while i < end (end <= n); appends the kept bytes at
// out[o] and returns where the walk stopped (at or just after end, or n). Every unit is kept
// but a space and the ideographic space; a lead byte cut off at the end is dropped.
template <Stepping S>
inline std::size_t RemoveUnits(const std::uint8_t* in, std::size_t n, std::size_t i, std::size_t end,
                               std::uint8_t* out, std::size_t& o, const CodePageInfo::Space& space) {
    while (i < end) {
        const std::uint8_t b = in[i];
        const std::size_t unit = UnitLength<S>(in + i, n - i);
        if (unit == 1) {  // written always, kept unless a space (o <= i < n)
            out[o] = b;
            o += b != 0x20;
            ++i;
            continue;
        }
        if (unit > n - i) return n;
        const bool ideographic = unit == space.length && b == space.bytes[0] && in[i + 1] == space.bytes[1] &&
                                 (unit == 2 || in[i + 2] == space.bytes[2]);
        if (!ideographic) {
            // Forward, byte by byte: in place, o <= i.
            for (std::size_t k = 0; k < unit; ++k) out[o + k] = in[i + k];
            o += unit;
        }
        i += unit;
    }
    return i;
}

}  // namespace

template <Stepping S>
std::size_t kernels::RemoveSpacesScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CodePageInfo::Space& space) {
    std::size_t o = 0;
    RemoveUnits<S>(in, n, 0, n, out, o, space);
    return o;
}
template std::size_t kernels::RemoveSpacesScalar<Stepping::kHighBit>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesScalar<Stepping::kShiftJis>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesScalar<Stepping::kGb18030>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesScalar<Stepping::kUtf8>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesScalar<Stepping::kSingleByte>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);

#if MARVEK_HAVE_AVX2
namespace {

// For each 8-bit mask of bytes to keep: the shuffle that moves them to the front.
constexpr std::array<std::array<std::uint8_t, 8>, 256> MakeCompactTable() {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b) {
            if (m & (1 << b)) t[m][k++] = static_cast<std::uint8_t>(b);
        }
        for (; k < 8; ++k) t[m][k] = 0x80;
    }
    return t;
}
constexpr std::array<std::array<std::uint8_t, 8>, 256> kCompact = MakeCompactTable();

}  // namespace

// Blocks of 32 bytes below 0x80 lose their spaces eight bytes at a time; a block with a byte
// of 0x80 or above goes unit by unit. Stores of 8 bytes stay inside out's n bytes: o <= i.
template <Stepping S>
MARVEK_AVX2 std::size_t kernels::RemoveSpacesAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                                  const CodePageInfo::Space& space) {
    const __m256i blank = _mm256_set1_epi8(0x20);
    std::size_t i = 0, o = 0;
    while (n - i >= 32) {
        const __m256i x = Load32(in + i);
        if (_mm256_movemask_epi8(x) != 0) {
            i = RemoveUnits<S>(in, n, i, i + 32, out, o, space);
            continue;
        }
        const auto keep = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, blank)));
        for (int q = 0; q < 4; ++q) {
            const unsigned m = (keep >> (8 * q)) & 0xFF;
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i + 8 * q));
            const __m128i shuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact[m].data()));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(bytes, shuffle));
            o += static_cast<std::size_t>(__builtin_popcount(m));
        }
        i += 32;
    }
    if (i < n) RemoveUnits<S>(in, n, i, n, out, o, space);
    return o;
}
template std::size_t kernels::RemoveSpacesAvx2<Stepping::kHighBit>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesAvx2<Stepping::kShiftJis>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesAvx2<Stepping::kGb18030>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesAvx2<Stepping::kUtf8>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
template std::size_t kernels::RemoveSpacesAvx2<Stepping::kSingleByte>(const std::uint8_t*, std::size_t, std::uint8_t*, const CodePageInfo::Space&);
#endif

}  // namespace marvek

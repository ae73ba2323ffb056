#include <array>
#include <cstring>
#include <utility>

#include "core/text_to_hex.h"

#include "core/detail/kernels.h"

namespace marvek {

// The operation, on the best path this processor runs (core/code_paths.h); the kernels below.
Text TextToHex(const Text& text) { return TextToHexOn(BestPath(), text); }
Text TextToHex(Text&& text) { return TextToHexOn(BestPath(), std::move(text)); }

Text TextToHexOn(Path path, const Text& text) {
    const std::size_t n = text.size();
    // n is at most kMaxTextBytes, so 3n is exact in 64 bits; a listing longer than
    // kMaxTextBytes fails in AllocateBytes with its full size.
    Text out = Text::Uninitialized(std::uint64_t{3} * n);
    kernels::For(path).encode(reinterpret_cast<const std::uint8_t*>(text.data()), n,
                              reinterpret_cast<std::uint8_t*>(out.MutableData()));
    return out;
}

// 按钮1's listing is written here, in the text's own buffer.
Text TextToHexOn(Path path, Text&& text) {
    Text out = std::move(text);
    const std::size_t n = out.size();
    if (n == 0) return out;
    out.Grow(std::uint64_t{3} * n);
    // The bytes move to the last third; the kernel reads each one before its pieces reach it.
    char* p = out.MutableData();
    std::memmove(p + 2 * n, p, n);
    kernels::For(path).encode(reinterpret_cast<const std::uint8_t*>(p + 2 * n), n, reinterpret_cast<std::uint8_t*>(p));
    return out;
}

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// The piece of every byte as the four bytes "X", "Y", " ", (spare), little-endian, so that
// one 4-byte store writes a whole piece; the spare byte is overwritten by the next piece.
constexpr std::array<std::uint32_t, 256> MakePieceTable() {
    std::array<std::uint32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = static_cast<std::uint32_t>(static_cast<unsigned char>(kDigits[b >> 4])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(kDigits[b & 15])) << 8 |
                   std::uint32_t{0x20} << 16;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kPieces = MakePieceTable();

}  // namespace

// Writes the 3n bytes of the listing of in[0, n).
void kernels::EncodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (n == 0) return;
    for (std::size_t i = 0; i + 1 < n; ++i, out += 3) std::memcpy(out, &kPieces[in[i]], 4);
    std::memcpy(out, &kPieces[in[n - 1]], 3);  // the last piece: no room for the spare byte
}

#if MARVEK_HAVE_AVX2
namespace {

// 32 input bytes make 96 output bytes, three vectors of 32. AVX2 shuffles stay inside
// 16-byte lanes, and every output lane takes its bytes from one 16-byte half of the input:
// output vector 0 from the low half (both lanes), vector 1 from the low half (lane 0) and the
// high half (lane 1), vector 2 from the high half (both lanes).
struct EncodeMasks {
    alignas(32) std::uint8_t high[3][32];   // where the high-nibble digit of an input byte goes
    alignas(32) std::uint8_t low[3][32];    // where the low-nibble digit goes
    alignas(32) std::uint8_t space[3][32];  // 0x20 at every third byte
};
constexpr EncodeMasks MakeEncodeMasks() {
    EncodeMasks m{};
    for (int k = 0; k < 3; ++k) {
        for (int lane = 0; lane < 2; ++lane) {
            const int base = k == 0 ? 0 : k == 2 ? 16 : 16 * lane;  // first input byte of the source half
            for (int j = 0; j < 16; ++j) {
                const int o = 32 * k + 16 * lane + j;
                const auto local = static_cast<std::uint8_t>(o / 3 - base);
                m.high[k][16 * lane + j] = o % 3 == 0 ? local : 0x80;  // 0x80: shuffle gives 0
                m.low[k][16 * lane + j] = o % 3 == 1 ? local : 0x80;
                m.space[k][16 * lane + j] = o % 3 == 2 ? 0x20 : 0;
            }
        }
    }
    return m;
}
constexpr EncodeMasks kEncodeMasks = MakeEncodeMasks();

}  // namespace

MARVEK_AVX2 void kernels::EncodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    const __m256i digits = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kDigits)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32, out += 96) {
        const __m256i x = Load32(in + i);
        const __m256i high = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
        const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(x, nibble));
        const __m256i highSrc[3] = {_mm256_permute2x128_si256(high, high, 0x00), high,
                                    _mm256_permute2x128_si256(high, high, 0x11)};
        const __m256i lowSrc[3] = {_mm256_permute2x128_si256(low, low, 0x00), low,
                                   _mm256_permute2x128_si256(low, low, 0x11)};
        for (int k = 0; k < 3; ++k) {
            const __m256i v = _mm256_or_si256(
                _mm256_or_si256(_mm256_shuffle_epi8(highSrc[k], Load32(kEncodeMasks.high[k])),
                                _mm256_shuffle_epi8(lowSrc[k], Load32(kEncodeMasks.low[k]))),
                Load32(kEncodeMasks.space[k]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), v);
        }
    }
    EncodeScalar(in + i, n - i, out);
}
#endif

}  // namespace marvek

#include <array>

#include "core/hex_to_text.h"

#include "core/detail/kernels.h"
#include "core/pieces.h"
#include "core/small_ops.h"

namespace marvek {

// The operation, on the best path this processor runs (core/code_paths.h); the kernels below.
Text HexToText(const Text& listing, CodePageId codePage) { return HexToTextOn(BestPath(), listing, codePage); }
Text HexToTextOfBytes(std::string_view listing, CodePageId codePage) {
    return HexToTextOfBytesOn(BestPath(), listing, codePage);
}

Text HexToTextOn(Path path, const Text& listing, CodePageId codePage) {
    return kernels::ShrinkingResult(listing.view(), kernels::For(path).decode[kernels::Index(SteppingOf(codePage))]);
}
Text HexToTextOfBytesOn(Path path, std::string_view listing, CodePageId codePage) {
    return kernels::ShrinkingResult(UpToZero(listing),
                                    kernels::For(path).decode[kernels::Index(SteppingOf(codePage))]);
}

namespace {

// DigitValue of the code of byte b, upper-cased first (a to z) or as it is.
constexpr std::int32_t DigitValueOfByte(std::uint8_t b, bool upperCase) {
    if (upperCase && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 0x20);
    return DigitValue(b >= 0x80 ? b - 256 : b);  // the signed 8-bit code
}
constexpr std::array<std::int16_t, 256> MakeDigitValues(bool upperCase) {
    std::array<std::int16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<std::int16_t>(DigitValueOfByte(static_cast<std::uint8_t>(b), upperCase));
    return t;
}
constexpr std::array<std::int16_t, 256> kUpperValue = MakeDigitValues(true);
constexpr std::array<std::int16_t, 256> kRawValue = MakeDigitValues(false);  // after a byte >= 0x80
constexpr std::int32_t kMissing = DigitValue(0);                             // no byte at that position

constexpr std::uint8_t ByteOf(std::int32_t d1, std::int32_t d2) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(16 * d1 + d2) & 0xFF);
}

// One piece of the listing, without making it: i (< n) is where the piece starts, that is at 0
// or after a separating space. Sets byte to PieceToByte of the piece and returns where the
// next piece starts (n when this one is the last).
template <Stepping S>
inline std::size_t DecodePiece(const std::uint8_t* in, std::size_t n, std::size_t i, std::uint8_t& byte) {
    const std::uint8_t b1 = in[i];
    if (b1 == 0x20) {  // an empty piece
        byte = ByteOf(kMissing, kMissing);
        return i + 1;
    }
    const std::int32_t d1 = kUpperValue[b1];
    if (i + 1 >= n) {  // a piece of one byte at the end (also a lone byte >= 0x80)
        byte = ByteOf(d1, kMissing);
        return n;
    }
    const std::uint8_t b2 = in[i + 1];
    std::size_t j;  // where the scan goes on after the two bytes that count
    if (const std::size_t unit = UnitLength<S>(in + i, n - i); unit > 1) {
        // A unit of several bytes: its second byte is neither a separator nor upper-cased.
        byte = ByteOf(d1, kRawValue[b2]);
        j = i + unit;
    } else if (b2 == 0x20) {  // a piece of one byte
        byte = ByteOf(d1, kMissing);
        return i + 2;
    } else {
        byte = ByteOf(d1, kUpperValue[b2]);
        j = i + 1 + UnitLength<S>(in + i + 1, n - i - 1);
    }
    // The rest of the piece does not count.
    return PieceAt<S>(in, n, j).next;
}

}  // namespace

// Decodes the listing in[0, n) into out (room for n bytes); returns the length of the text,
// which ends before the first decoded zero byte.
template <Stepping S>
std::size_t kernels::DecodeScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::size_t i = 0, o = 0;
    while (i < n) {
        std::uint8_t byte;
        i = DecodePiece<S>(in, n, i, byte);
        if (byte == 0) break;
        out[o++] = byte;
    }
    return o;
}
template std::size_t kernels::DecodeScalar<Stepping::kHighBit>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeScalar<Stepping::kShiftJis>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeScalar<Stepping::kGb18030>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeScalar<Stepping::kUtf8>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeScalar<Stepping::kSingleByte>(const std::uint8_t*, std::size_t, std::uint8_t*);

#if MARVEK_HAVE_AVX2
namespace {

// A block is 96 bytes that hold 32 pieces "XY " with no byte >= 0x80 and no space but the
// separators, so that no byte begins a two-byte unit in any code page. It is loaded as three vectors: lane 0 of vector j holds bytes 16j..16j+15 of
// the first 48 (pieces 0-15), lane 1 the same bytes of the second 48 (pieces 16-31).
struct DecodeMasks {
    std::uint32_t spaces[3];            // the separators of each vector, as a movemask
    alignas(32) std::uint8_t first[3][32];   // gathers the first byte of each piece
    alignas(32) std::uint8_t second[3][32];  // gathers the second byte
};
constexpr DecodeMasks MakeDecodeMasks() {
    DecodeMasks m{};
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 16; ++b) {
            if ((16 * j + b) % 3 == 2) m.spaces[j] |= (std::uint32_t{1} << b) | (std::uint32_t{1} << (b + 16));
        }
        for (int lane = 0; lane < 2; ++lane) {
            for (int p = 0; p < 16; ++p) {
                const int first = 3 * p, second = 3 * p + 1;
                m.first[j][16 * lane + p] = first / 16 == j ? static_cast<std::uint8_t>(first % 16) : 0x80;
                m.second[j][16 * lane + p] = second / 16 == j ? static_cast<std::uint8_t>(second % 16) : 0x80;
            }
        }
    }
    return m;
}
constexpr DecodeMasks kDecodeMasks = MakeDecodeMasks();

// DigitValue of ASCII characters after UpperCaseAscii, modulo 256.
MARVEK_AVX2 inline __m256i DigitValues(__m256i c) {
    c = _mm256_sub_epi8(c, _mm256_and_si256(Between(c, 'a', 'z'), _mm256_set1_epi8(0x20)));
    const __m256i value = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
    return _mm256_sub_epi8(value, _mm256_and_si256(Between(c, 'A', 'F'), _mm256_set1_epi8('A' - '0' - 10)));
}

// Decodes the block at in into out (room for 32 bytes). Returns 32, or the position of the
// first zero byte decoded (the bytes before it are written), or -1 if in is no block.
MARVEK_AVX2 int DecodeBlockAvx2(const std::uint8_t* in, std::uint8_t* out) {
    __m256i v[3];
    for (int j = 0; j < 3; ++j) {
        v[j] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48 + 16 * j)), 1);
    }
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(v[0], v[1]), v[2])) != 0) return -1;
    const __m256i space = _mm256_set1_epi8(0x20);
    for (int j = 0; j < 3; ++j) {
        const auto spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v[j], space)));
        if (spaces != kDecodeMasks.spaces[j]) return -1;
    }
    __m256i first = _mm256_setzero_si256(), second = _mm256_setzero_si256();
    for (int j = 0; j < 3; ++j) {
        first = _mm256_or_si256(first, _mm256_shuffle_epi8(v[j], Load32(kDecodeMasks.first[j])));
        second = _mm256_or_si256(second, _mm256_shuffle_epi8(v[j], Load32(kDecodeMasks.second[j])));
    }
    // 16 * d1 + d2 modulo 256: only the low four bits of d1 matter.
    const __m256i high = _mm256_and_si256(_mm256_slli_epi16(DigitValues(first), 4), _mm256_set1_epi8(static_cast<char>(0xF0)));
    const __m256i bytes = _mm256_add_epi8(high, DigitValues(second));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    const auto zeros = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
    return zeros ? __builtin_ctz(zeros) : 32;
}

// Any listing, 32 bytes at a time: finds the separators of a window with bit masks and
// decodes every piece that ends inside it, with no branch per piece. in points at the start
// of a piece and at least 33 bytes remain. Returns the number of bytes used (0 if no piece
// ends in the window), and sets zero when a decoded zero byte ended the text; written is the
// number of bytes put at out (at most one per byte used).
template <Stepping S>
MARVEK_AVX2 std::size_t DecodeWindowAvx2(const std::uint8_t* in, std::uint8_t* out, std::size_t& written, bool& zero) {
    written = 0;
    zero = false;
    const std::uint64_t separators = SeparatorMask<S>(Load32(in));
    if (separators == 0) return 0;
    const int last = 31 - __builtin_clz(static_cast<std::uint32_t>(separators));
    // A piece starts at the window's start and after every separator but the last.
    std::uint32_t starts = (static_cast<std::uint32_t>(separators & ~(std::uint64_t{1} << last)) << 1) | 1;
    std::size_t o = 0;
    bool anyZero = false;
    while (starts != 0) {
        const int p = __builtin_ctz(starts);
        starts &= starts - 1;
        const std::uint8_t b1 = in[p], b2 = in[p + 1];  // in[32] exists: 33 bytes remain
        const bool empty = (separators >> p) & 1;
        const bool oneByte = (separators >> (p + 1)) & 1;
        const std::int32_t d1 = empty ? kMissing : kUpperValue[b1];
        const std::int32_t d2 = empty || oneByte ? kMissing : (StartsTwoByteUnit(S, b1) ? kRawValue[b2] : kUpperValue[b2]);
        const std::uint8_t byte = ByteOf(d1, d2);
        out[o++] = byte;
        anyZero |= byte == 0;
    }
    if (anyZero) {
        std::size_t k = 0;
        while (out[k] != 0) ++k;
        written = k;
        zero = true;
    } else {
        written = o;
        zero = false;
    }
    return static_cast<std::size_t>(last) + 1;
}

}  // namespace

// Blocks of "XY " pieces where they fit, windows of any pieces elsewhere, and single pieces
// where neither serves (long pieces, the end). After a failed block the next 16 steps go
// without one, so that messy input does not pay for a try at every step.
template <Stepping S>
MARVEK_AVX2 std::size_t kernels::DecodeAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    constexpr int kStepsAfterMiss = 16;
    std::size_t i = 0, o = 0;  // o <= i: every piece takes at least one input byte
    int wait = 0;
    while (i < n) {
        if (wait > 0) {
            --wait;
        } else if (n - i >= 96) {
            const int r = DecodeBlockAvx2(in + i, out + o);
            if (r == 32) {
                i += 96;
                o += 32;
                continue;
            }
            if (r >= 0) return o + static_cast<std::size_t>(r);
            wait = kStepsAfterMiss;
        }
        if (n - i > 32) {
            std::size_t written;
            bool zero;
            const std::size_t used = DecodeWindowAvx2<S>(in + i, out + o, written, zero);
            o += written;
            if (zero) return o;
            if (used > 0) {
                i += used;
                continue;
            }
        }
        std::uint8_t byte;
        i = DecodePiece<S>(in, n, i, byte);
        if (byte == 0) break;
        out[o++] = byte;
    }
    return o;
}
template std::size_t kernels::DecodeAvx2<Stepping::kHighBit>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeAvx2<Stepping::kShiftJis>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeAvx2<Stepping::kGb18030>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeAvx2<Stepping::kUtf8>(const std::uint8_t*, std::size_t, std::uint8_t*);
template std::size_t kernels::DecodeAvx2<Stepping::kSingleByte>(const std::uint8_t*, std::size_t, std::uint8_t*);
#endif

}  // namespace marvek

// Whether every byte or UTF-16 unit is below 0x80: the one scan by which the layers above tell
// a text that every code page writes as itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace marvek {

// Thirty-two bytes a time, without a branch per unit.
template <typename Unit>
bool AllBelow0x80(const Unit* p, std::size_t n) {
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    constexpr std::uint64_t kHigh = sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
    constexpr std::size_t kStep = 32 / sizeof(Unit);
    std::size_t i = 0;
    for (; i + kStep <= n; i += kStep) {
        std::uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) & kHigh) return false;
    }
    for (; i < n; ++i) {
        if (static_cast<std::make_unsigned_t<Unit>>(p[i]) >= 0x80) return false;
    }
    return true;
}

// Whether the eight bytes at p are all below 0x80.
inline bool EightBelow0x80(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v & 0x8080808080808080u) == 0;
}

// The end of the run of bytes below 0x80 that starts at `from` (n bytes in all), eight at a
// time: the converters' step over runs of ASCII.
inline std::size_t AsciiEnd(const unsigned char* p, std::size_t from, std::size_t n) {
    std::size_t i = from;
    while (i + 8 <= n && EightBelow0x80(p + i)) i += 8;
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

// How many of n units are v, and how many of n UTF-16 units are 0x80 or more: sixteen bytes a
// step, so that a count over tens of megabytes costs a millisecond or two.
std::uint64_t CountEqual(const char* p, std::size_t n, char v);
std::uint64_t CountEqual(const char16_t* p, std::size_t n, char16_t v);
std::uint64_t CountAbove0x7F(const char16_t* p, std::size_t n);

// Whether four UTF-16 units, read as one 64-bit word, are all ASCII characters other than
// U+0000: each lane below 0x80, and each lane plus 0x7F reaching 0x80. The converters' step
// over runs of ASCII, which stops at a U+0000 as a Text ends there.
inline bool FourAscii(const char16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v & 0xFF80FF80FF80FF80u) == 0 && ((v + 0x007F007F007F007Fu) & 0x0080008000800080u) == 0x0080008000800080u;
}

}  // namespace marvek

// Whether every byte or UTF-16 unit is below 0x80: the one scan by which the layers above tell
// a text that every code page writes as itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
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

// How many of n units satisfy pred, in blocks with a 32-bit count that the compiler turns into
// vector compares: a count of tens of millions costs a millisecond or two.
template <typename Unit, typename Pred>
std::uint64_t CountUnits(const Unit* p, std::size_t n, Pred pred) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = i + std::min<std::size_t>(n - i, std::size_t{1} << 20);
        std::uint32_t count = 0;
        for (; i < end; ++i) count += pred(p[i]) ? 1u : 0u;
        total += count;
    }
    return total;
}

// Whether four UTF-16 units, read as one 64-bit word, are all ASCII characters other than
// U+0000: each lane below 0x80, and each lane plus 0x7F reaching 0x80. The converters' step
// over runs of ASCII, which stops at a U+0000 as a Text ends there.
inline bool FourAscii(const char16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v & 0xFF80FF80FF80FF80u) == 0 && ((v + 0x007F007F007F007Fu) & 0x0080008000800080u) == 0x0080008000800080u;
}

}  // namespace marvek

// How a listing is cut into pieces, for every code that walks one: the decoder, the listing
// check, the plain reference and the maps of the linked highlight. A single 0x20 separates,
// and a unit of several bytes (core/code_pages.h, UnitLength: in a double-byte code page a
// byte of 0x80 or above, or in Shift-JIS one of its lead bytes, and the byte after it) is
// never cut, so a space inside one is no separator (at the very end a lead byte stays in the
// piece).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/code_pages.h"

namespace marvek {

// The piece that starts at start (< the listing's length): its bytes end at end, and the next
// piece starts at next (the listing's length when this one is the last).
struct PieceBounds {
    std::size_t end, next;
};

template <Stepping S>
inline PieceBounds PieceAt(const std::uint8_t* in, std::size_t n, std::size_t start) {
    for (std::size_t i = start; i < n;) {
        const std::uint8_t b = in[i];
        if (b == 0x20) return {i, i + 1};
        i += UnitLength<S>(in + i, n - i);
    }
    return {n, n};
}

inline PieceBounds PieceAt(std::string_view listing, std::size_t start, Stepping s = Stepping::kHighBit) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(listing.data());
    switch (s) {
    case Stepping::kHighBit: return PieceAt<Stepping::kHighBit>(in, listing.size(), start);
    case Stepping::kShiftJis: return PieceAt<Stepping::kShiftJis>(in, listing.size(), start);
    case Stepping::kGb18030: return PieceAt<Stepping::kGb18030>(in, listing.size(), start);
    case Stepping::kUtf8: return PieceAt<Stepping::kUtf8>(in, listing.size(), start);
    case Stepping::kSingleByte: return PieceAt<Stepping::kSingleByte>(in, listing.size(), start);
    }
    return {listing.size(), listing.size()};
}

// The same cut for code that looks at up to 64 bytes at once, as bit masks of a window whose
// first byte begins a unit (bit k stands for byte k). Only for the double-byte code pages, and
// for windows of ASCII in the others, where every byte is a unit of its own.
//
// The bytes that begin a two-byte unit, from the bytes that may (high: those >= 0x80, or the
// lead bytes of Shift-JIS). A byte after one that may not always begins a unit (as does the
// first byte), so a run of high bytes begins with a unit and then alternates: first byte,
// second byte, first byte... Adding the run's start bit to the run clears it, which picks out
// the runs that start at an even position.
constexpr std::uint64_t UnitLeads(std::uint64_t high) {
    constexpr std::uint64_t kEven = 0x5555555555555555ull;
    const std::uint64_t runStarts = high & ~(high << 1);
    const std::uint64_t fromEven = high & ~(high + (runStarts & kEven));
    const std::uint64_t fromOdd = high & ~fromEven;
    return (fromEven & kEven) | (fromOdd & ~kEven);
}

// The separating spaces: those that are not the second byte of a unit.
constexpr std::uint64_t Separators(std::uint64_t high, std::uint64_t spaces) {
    return spaces & ~(UnitLeads(high) << 1);
}

}  // namespace marvek

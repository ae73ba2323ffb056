#include "links/piece_map.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace marvek {

PieceMap PieceMap::Of(std::string_view listing, std::int64_t decoded, bool allPairs) {
    PieceMap map;
    const auto n = static_cast<std::int64_t>(listing.size());
    if (decoded <= 0 || n == 0) return map;
    if (allPairs) {
        map.runs_ = std::min(decoded, (n + 1) / 3);
        map.bytes_ = std::min(3 * map.runs_, n);
        return map;
    }
    // Pieces start at the first byte and after every separator: a single 0x20 that is not the
    // second byte of a two-byte unit (a byte >= 0x80 takes the byte after it along).
    map.regular_ = false;
    const auto* in = reinterpret_cast<const std::uint8_t*>(listing.data());
    const auto words = static_cast<std::size_t>((n + 63) / 64);
    // One word more, for the bits of a last space that would start a piece at the end: a
    // final space starts none, and those bits are dropped.
    map.starts_.assign(words + 1, 0);
    map.starts_[0] = 1;
    // Adds up to 9 start bits from byte pos on.
    auto mark = [&map](std::int64_t pos, std::uint64_t bits) {
        const auto w = static_cast<std::size_t>(pos >> 6);
        const int shift = static_cast<int>(pos & 63);
        map.starts_[w] |= bits << shift;
        if (shift > 55) map.starts_[w + 1] |= bits >> (64 - shift);
    };
    for (std::int64_t i = 0; i < n;) {
        if (n - i >= 8) {
            // Eight bytes: the spaces before the first byte >= 0x80 separate. A flag in each
            // byte that is a space, then the flags gathered into the low eight bits.
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            const std::uint64_t high = word & 0x8080808080808080ull;
            const int ascii = high ? std::countr_zero(high) / 8 : 8;
            const std::uint64_t x = word ^ 0x2020202020202020ull;  // 0 where a space is
            const std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
            const std::uint64_t flags = (~(((x & low) + low) | x | low)) >> 7;
            const std::uint64_t bits = (flags * 0x0102040810204080ull) >> 56;
            mark(i + 1, ascii == 8 ? bits : bits & ((std::uint64_t{1} << ascii) - 1));
            // A byte >= 0x80 and the byte after it, whatever that is, are one unit.
            i += ascii == 8 ? 8 : ascii + 2;
            continue;
        }
        const std::uint8_t b = in[i];
        if (b == 0x20) mark(i + 1, 1);
        i += b >= 0x80 ? 2 : 1;
    }
    if (n % 64 != 0) map.starts_[words - 1] &= (std::uint64_t{1} << (n % 64)) - 1;
    map.starts_.resize(words);
    map.before_.resize(words);
    std::int64_t count = 0;
    for (std::size_t w = 0; w < words; ++w) {
        map.before_[w] = count;
        count += std::popcount(map.starts_[w]);
    }
    map.runs_ = count;
    map.bytes_ = n;
    if (decoded < count) {
        map.bytes_ = map.startOn(RunMap::kA, decoded);
        map.runs_ = decoded;
    }
    return map;
}

std::int64_t PieceMap::startOn(Side side, std::int64_t run) const {
    run = std::clamp<std::int64_t>(run, 0, runs_);
    if (side == RunMap::kB) return run;
    if (run == runs_) return bytes_;
    if (regular_) return 3 * run;
    // The word that holds the start, then the bit.
    const auto it = std::upper_bound(before_.begin(), before_.end(), run) - 1;
    const auto w = static_cast<std::size_t>(it - before_.begin());
    std::uint64_t bits = starts_[w];
    for (std::int64_t k = run - *it; k > 0; --k) bits &= bits - 1;
    return static_cast<std::int64_t>(w) * 64 + std::countr_zero(bits);
}

std::int64_t PieceMap::runAt(Side side, std::int64_t pos) const {
    pos = std::max<std::int64_t>(pos, 0);
    if (pos >= total(side)) return runs_;
    if (side == RunMap::kB) return pos;
    if (regular_) return pos / 3;
    const auto w = static_cast<std::size_t>(pos >> 6);
    const std::uint64_t upTo = (pos & 63) == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << ((pos & 63) + 1)) - 1;
    return before_[w] + std::popcount(starts_[w] & upTo) - 1;
}

RunMap::Cover PieceMap::cover(Side side, Range range) const {
    const std::int64_t from = std::max<std::int64_t>(range.from, 0);
    const std::int64_t to = std::min(range.to, total(side));
    if (from >= to) return {};
    const std::int64_t first = runAt(side, from);
    const std::int64_t last = runAt(side, to - 1) + 1;
    return {{first, last}, {startOn(RunMap::kA, first), startOn(RunMap::kA, last)}, {first, last}};
}

}  // namespace marvek

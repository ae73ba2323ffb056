/*
 * Builds and reads a RunMap in one of two forms. The add() form appends each run or repetition as
 * one-byte codes, or as a 0xFF long code followed by three varints. Before every 64th code it
 * records a checkpoint: the code offset, the run count, both totals and the last shape. startOn
 * and runAt binary-search those checkpoints and decode forward from there. The Dense() form
 * instead keeps 64-run blocks of length bits, which denseStartOn and denseRunAt read by counting
 * bits. runs_ and the totals serve both forms, so total() and the past-the-end answers never touch
 * codes.
 */
#include "links/run_map.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <bit>

namespace marvek {
namespace {
constexpr std::size_t kCodesPerCheckpoint = 64;
// A repeat code c stands for c - 0x3F more runs, so 0x40 means one more run and 0xFE means 191.
constexpr std::uint8_t kFirstRepeat = 0x40;  // 0x40 to 0xFE: the shape before, 1 to 191 more times
constexpr std::uint8_t kLong = 0xFF;         // followed by count, a and b as varints
// A short code is lengthA << 3 | lengthB, so lengths up to 7 on both sides stay below 0x40:
// lengths 3 and 1 give 0x19.
constexpr std::int64_t kMaxShortLength = 7;  // 0x00 to 0x3F: one run, a in bits 3-5, b in bits 0-2
constexpr std::int64_t kDenseRuns = 64;      // the runs of a dense block, one bit each
}  // namespace

void RunMap::pushCode(std::uint8_t code) {
    // The checkpoint is taken before the code is written, so it holds the state that precedes that
    // code, and a read from its offset meets that code first.
    if (codeCount_ % kCodesPerCheckpoint == 0)
        checkpoints_.push_back({codes_.size(), runs_, totalA_, totalB_, lastA_, lastB_});
    ++codeCount_;
    lastCode_ = codes_.size();
    codes_.push_back(code);
}

void RunMap::pushVarint(std::uint64_t v) {
    // Seven bits per byte, lowest group first, with the high bit set while more bytes follow: 300
    // is written as 0xAC then 0x02.
    while (v >= 0x80) {
        codes_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    codes_.push_back(static_cast<std::uint8_t>(v));
}

void RunMap::pushLong(std::int64_t count, std::int64_t a, std::int64_t b) {
    pushCode(kLong);
    pushVarint(static_cast<std::uint64_t>(count));
    pushVarint(static_cast<std::uint64_t>(a));
    pushVarint(static_cast<std::uint64_t>(b));
    lastIsShort_ = false;
}

// More runs of the last shape.
void RunMap::repeat(std::int64_t count) {
    while (count > 0) {
        std::int64_t take = count;
        // A repeat code still below 0xFE grows in place instead of being followed by another: with
        // code 0x45 and count 200, take is 185, the code becomes 0xFE, and the next pass writes
        // the other 15 runs as 0x4E.
        if (lastIsShort_ && codes_[lastCode_] < kLong - 1) {
            take = std::min<std::int64_t>((kLong - 1) - codes_[lastCode_], count);
            codes_[lastCode_] = static_cast<std::uint8_t>(codes_[lastCode_] + take);
        } else if (count > kLong - kFirstRepeat) {
            pushLong(count, lastA_, lastB_);
        } else {
            pushCode(static_cast<std::uint8_t>(kFirstRepeat - 1 + count));
            lastIsShort_ = true;
        }
        account(take);
        count -= take;
    }
}

// Counts runs of the last shape once their code is written, so that a checkpoint taken
// before the next code holds every run before it.
void RunMap::account(std::int64_t count) {
    runs_ += count;
    totalA_ += lastA_ * count;
    totalB_ += lastB_ * count;
}

void RunMap::add(std::int64_t lengthA, std::int64_t lengthB, std::int64_t count) {
    assert(!dense_);
    // Non-positive counts and negative lengths add nothing, and so does any call on a dense map
    // when asserts are off.
    if (count <= 0 || lengthA < 0 || lengthB < 0 || dense_) return;
    // The runs_ > 0 check keeps the initial zero shape from passing for a previous run.
    if (runs_ > 0 && lengthA == lastA_ && lengthB == lastB_) {
        repeat(count);
    } else if (lengthA <= kMaxShortLength && lengthB <= kMaxShortLength) {
        pushCode(static_cast<std::uint8_t>(lengthA << 3 | lengthB));
        lastIsShort_ = false;
        lastA_ = lengthA;
        lastB_ = lengthB;
        account(1);
        // The first run lives in the short code itself, and repeat(0) writes nothing.
        repeat(count - 1);
    } else {
        // A checkpoint that pushLong takes holds the shape before this one: the long code
        // carries its own.
        pushLong(count, lengthA, lengthB);
        lastA_ = lengthA;
        lastB_ = lengthB;
        account(count);
    }
}

RunMap::Stretch RunMap::read(std::size_t* offset, const Stretch& last) const {
    const std::uint8_t code = codes_[(*offset)++];
    if (code < kFirstRepeat) return {1, code >> 3, code & 7};
    // A repeat code carries no shape, so it takes the caller's last one; that is why each
    // checkpoint stores lastA and lastB.
    if (code != kLong) return {code - kFirstRepeat + 1, last.a, last.b};
    auto varint = [&] {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = codes_[(*offset)++];
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (byte < 0x80) return static_cast<std::int64_t>(v);
        }
    };
    const std::int64_t count = varint();
    const std::int64_t a = varint();
    return {count, a, varint()};
}

const RunMap::Checkpoint& RunMap::checkpointFor(Side side, std::int64_t pos) const {
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), pos,
                               [side](std::int64_t p, const Checkpoint& c) { return p < (side == kA ? c.a : c.b); });
    // Keeps the last checkpoint whose position is at most pos. Where runs are empty on this side,
    // several checkpoints can share a position, and the later one is taken.
    return it == checkpoints_.begin() ? *it : *(it - 1);
}

const RunMap::Checkpoint& RunMap::checkpointForRun(std::int64_t run) const {
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), run,
                               [](std::int64_t r, const Checkpoint& c) { return r < c.run; });
    return it == checkpoints_.begin() ? *it : *(it - 1);
}

RunMap RunMap::Dense(std::vector<DenseBlock> blocks, std::int64_t runs, std::int64_t totalA, std::int64_t totalB,
                     std::vector<DenseWide> wide) {
    RunMap map;
    map.dense_ = true;
    map.blocks_ = std::move(blocks);
    map.wide_ = std::move(wide);
    map.runs_ = runs;
    map.totalA_ = totalA;
    map.totalB_ = totalB;
    return map;
}

RunMap RunMap::swapped() && {
    assert(dense_);
    for (DenseBlock& block : blocks_) {
        std::swap(block.a, block.b);
        std::swap(block.twoA, block.twoB);
    }
    for (DenseWide& w : wide_) std::swap(w.plusA, w.plusB);
    std::swap(totalA_, totalB_);
    return std::move(*this);
}

std::int64_t RunMap::denseRunAt(Side side, std::int64_t pos) const {
    const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos, [side](std::int64_t p, const DenseBlock& b) {
        return p < (side == kA ? b.a : b.b);
    });
    const DenseBlock& block = *(it - 1);  // the first block starts at 0 <= pos
    const auto k = static_cast<std::size_t>(it - 1 - blocks_.begin());
    std::uint64_t two = side == kA ? block.twoA : block.twoB;
    std::uint64_t plus = wide_.empty() ? 0 : side == kA ? wide_[k].plusA : wide_[k].plusB;
    std::int64_t at = side == kA ? block.a : block.b;
    for (std::int64_t r = 0;; ++r, two >>= 1, plus >>= 1) {
        // Each run is 1 + two + 2 * plus long. With a block start of 100 and twoA 0b10, run 0 ends
        // at 101 and run 1 at 103, so pos 102 gives run k * 64 + 1.
        at += 1 + static_cast<std::int64_t>(two & 1) + 2 * static_cast<std::int64_t>(plus & 1);
        if (pos < at) return static_cast<std::int64_t>(k) * kDenseRuns + r;
    }
}

std::int64_t RunMap::denseStartOn(Side side, std::int64_t run) const {
    const auto k = static_cast<std::size_t>(run / kDenseRuns);
    const DenseBlock& block = blocks_[k];
    const int r = static_cast<int>(run % kDenseRuns);
    // The first run of a block is returned apart, because a shift by 64 would be undefined.
    if (r == 0) return side == kA ? block.a : block.b;
    // Shifting left by 64 - r keeps only the bits of the r runs before this one: r 3 with twoA
    // 0b101 gives start + 3 + 2.
    const std::uint64_t below = (side == kA ? block.twoA : block.twoB) << (64 - r);
    const std::uint64_t plusBelow = wide_.empty() ? 0 : (side == kA ? wide_[k].plusA : wide_[k].plusB) << (64 - r);
    return (side == kA ? block.a : block.b) + r + std::popcount(below) + 2 * std::popcount(plusBelow);
}

std::int64_t RunMap::runAt(Side side, std::int64_t pos) const {
    pos = std::max<std::int64_t>(pos, 0);
    if (pos >= total(side)) return runs_;
    if (dense_) return denseRunAt(side, pos);
    const Checkpoint& c = checkpointFor(side, pos);
    std::size_t offset = c.code;
    std::int64_t run = c.run, at = side == kA ? c.a : c.b;
    Stretch last{0, c.lastA, c.lastB};
    // The loop ends because pos lies below the side's total, and the codes add up to that total.
    for (;;) {
        last = read(&offset, last);
        const std::int64_t length = side == kA ? last.a : last.b;
        // Runs empty on this side hold no position and are passed over. From at 10 and run 5, four
        // runs of length 3 cover 10 to 21, so pos 17 falls in run 5 + 7 / 3 = 7.
        if (length > 0 && pos < at + last.count * length) return run + (pos - at) / length;
        run += last.count;
        at += last.count * length;
    }
}

std::int64_t RunMap::startOn(Side side, std::int64_t run) const {
    // This check comes before the clamp, so run == runs() gives the totals even on an empty map.
    if (run >= runs_) return total(side);
    run = std::max<std::int64_t>(run, 0);
    if (dense_) return denseStartOn(side, run);
    const Checkpoint& c = checkpointForRun(run);
    std::size_t offset = c.code;
    std::int64_t r = c.run, at = side == kA ? c.a : c.b;
    Stretch last{0, c.lastA, c.lastB};
    for (;;) {
        last = read(&offset, last);
        const std::int64_t length = side == kA ? last.a : last.b;
        // From r 5 and at 10, four runs of length 3 put run 7 at 10 + 2 * 3 = 16.
        if (run < r + last.count) return at + (run - r) * length;
        r += last.count;
        at += last.count * length;
    }
}

RunMap::Cover RunMap::cover(Side side, Range range) const { return CoverOf(*this, side, range); }

}  // namespace marvek

// RunMap: two sequences cut into the same runs, for finding which part of one belongs to
// which part of the other (the characters of a text and their bytes, the pieces of a listing
// and their decoded bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marvek {

// Run k covers [a(k), a(k+1)) of the first sequence (side A) and [b(k), b(k+1)) of the
// second (side B). Runs are kept as their lengths, with a checkpoint every 64 codes, so that
// any lookup reads at most one checkpoint's worth of codes. Two forms:
// - made by add(): one byte for a short run and a few bytes for a repetition of the run
//   before, so that ten million runs of one shape take a few bytes;
// - Dense(): runs of one or two on each side, two bits a run, written by a walk over a text
//   in one pass without a branch per run, for texts whose runs change length every few
//   characters; with a second bit a run on each side, runs of up to four (the characters of
//   GB18030 and UTF-8).
class RunMap {
public:
    enum Side { kA, kB };
    struct Range {
        std::int64_t from = 0, to = 0;
        bool empty() const { return from >= to; }
        friend bool operator==(const Range&, const Range&) = default;
    };
    // Runs, and what they cover on each side.
    struct Cover {
        Range runs, a, b;
        const Range& on(Side side) const { return side == kA ? a : b; }
    };

    // Appends count runs of the given lengths (each 0 or more), to a map that add() makes: a
    // dense map takes none.
    void add(std::int64_t lengthA, std::int64_t lengthB, std::int64_t count = 1);

    // 64 runs, each 1 or 2 long on each side: where the first starts, and a bit for each
    // run (the lowest for the first) that is 2 long.
    struct DenseBlock {
        std::int64_t a, b;
        std::uint64_t twoA, twoB;
    };
    // A block's second bits: a run whose bit is set is two longer on that side. A run is then
    // 1 + two + 2 * plus long.
    struct DenseWide {
        std::uint64_t plusA, plusB;
    };
    // The last block may hold fewer runs: runs says how many there are in all. wide is empty
    // where no run is longer than two, or holds one entry per block.
    static RunMap Dense(std::vector<DenseBlock> blocks, std::int64_t runs, std::int64_t totalA, std::int64_t totalB,
                        std::vector<DenseWide> wide = {});
    // A dense map with its sides swapped, side A becoming side B.
    RunMap swapped() &&;

    std::int64_t runs() const { return runs_; }
    std::int64_t total(Side side) const { return side == kA ? totalA_ : totalB_; }
    // Where a run starts on both sides; run == runs() gives the totals.
    std::int64_t startOn(Side side, std::int64_t run) const;
    // The run that holds position pos of a side (runs with nothing on that side hold
    // nothing), or runs() when pos is at or past the side's end.
    std::int64_t runAt(Side side, std::int64_t pos) const;
    // The runs that meet [from, to) on one side, and all that they cover on both sides.
    // Nothing meets an empty range.
    Cover cover(Side side, Range range) const;

    std::size_t bytesUsed() const {
        return codes_.capacity() + checkpoints_.capacity() * sizeof(Checkpoint) + blocks_.capacity() * sizeof(DenseBlock) +
               wide_.capacity() * sizeof(DenseWide);
    }

private:
    struct Checkpoint {
        std::size_t code;  // offset of the next code
        std::int64_t run, a, b;
        std::int64_t lastA, lastB;  // the shape that a repetition repeats
    };
    struct Stretch {
        std::int64_t count, a, b;  // count runs of lengths a and b
    };
    // Reads the code at *offset and moves past it; last is the shape before it.
    Stretch read(std::size_t* offset, const Stretch& last) const;
    void pushCode(std::uint8_t code);
    void pushLong(std::int64_t count, std::int64_t a, std::int64_t b);
    void pushVarint(std::uint64_t v);
    void repeat(std::int64_t count);
    void account(std::int64_t count);
    // The last checkpoint at or before the run, or the position on a side.
    const Checkpoint& checkpointFor(Side side, std::int64_t pos) const;
    const Checkpoint& checkpointForRun(std::int64_t run) const;

    std::int64_t denseRunAt(Side side, std::int64_t pos) const;
    std::int64_t denseStartOn(Side side, std::int64_t run) const;

    bool dense_ = false;
    std::vector<std::uint8_t> codes_;
    std::vector<Checkpoint> checkpoints_;
    std::vector<DenseBlock> blocks_;
    std::vector<DenseWide> wide_;
    std::int64_t runs_ = 0, totalA_ = 0, totalB_ = 0;
    std::int64_t lastA_ = 0, lastB_ = 0;
    std::size_t codeCount_ = 0;
    std::size_t lastCode_ = 0;  // offset of the last code
    bool lastIsShort_ = false;  // it is a short repetition that may still grow
};

// The runs of a map (a RunMap, or a PieceMap) that meet [from, to) on one side, and all that
// they cover on both sides. Nothing meets an empty range.
template <typename Map>
RunMap::Cover CoverOf(const Map& map, RunMap::Side side, RunMap::Range range) {
    const std::int64_t from = range.from < 0 ? 0 : range.from;
    const std::int64_t to = range.to < map.total(side) ? range.to : map.total(side);
    if (from >= to) return {};
    const std::int64_t first = map.runAt(side, from);
    const std::int64_t last = map.runAt(side, to - 1) + 1;
    return {{first, last},
            {map.startOn(RunMap::kA, first), map.startOn(RunMap::kA, last)},
            {map.startOn(RunMap::kB, first), map.startOn(RunMap::kB, last)}};
}

}  // namespace marvek

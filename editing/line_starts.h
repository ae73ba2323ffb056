// LineStarts: where each visual line of a box starts, two bytes a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editing/utf16.h"

namespace marvek {

// An ascending list of offsets that begins with 0, kept as the distance from each to the
// next, with the offset itself every kMarkEvery entries. A line holds a few thousand code
// units at most (EditBoxLines::kMaxLineUnits), so a distance fits 16 bits: a text of ten
// million lines takes about 21 MB as offsets and about 5 MB here. Reading an entry sums at
// most kMarkEvery - 1 distances; an edit rewrites the distances where it falls and the marks
// after it, and moves the later offsets all at once, without touching each.
class LineStarts {
public:
    static constexpr std::size_t kMarkEvery = 64;
    // The longest distance two entries may have.
    static constexpr Offset kMaxDistance = 0xFFFF;

    LineStarts() { clear(); }

    std::size_t size() const { return steps_.size() + 1; }
    Offset operator[](std::size_t i) const;
    Offset back() const { return last_; }

    // Back to the one entry 0.
    void clear();
    void reserve(std::size_t n);
    // Keeps the first n entries (n >= 1).
    void truncate(std::size_t n);
    // Adds an offset past back(), by at most kMaxDistance.
    void push_back(Offset start);

    // The first entry above pos, or size().
    std::size_t upperBound(Offset pos) const;
    // The first entry at or after index `from` that is at least pos, or size().
    std::size_t lowerBound(std::size_t from, Offset pos) const;

    // Entries [from, to) give way to `fresh`, and those from `to` on move by `delta`; from >= 1.
    // The result must stay ascending, each distance at most kMaxDistance.
    void replace(std::size_t from, std::size_t to, std::span<const Offset> fresh, Offset delta);

    // Reads entries one after another, each in constant time.
    class Cursor {
    public:
        Cursor(const LineStarts& starts, std::size_t i) : starts_(&starts), i_(i), at_(i < starts.size() ? starts[i] : 0) {}
        std::size_t index() const { return i_; }
        Offset operator*() const { return at_; }
        Cursor& operator++() {
            if (i_ + 1 < starts_->size()) at_ += starts_->steps_[i_];
            ++i_;
            return *this;
        }

    private:
        const LineStarts* starts_;
        std::size_t i_;
        Offset at_;
    };

private:
    // The marks of entries [from, to), from the distances; the index of the first mark after.
    std::size_t remark(std::size_t from, std::size_t to);

    std::vector<std::uint16_t> steps_;  // steps_[i]: entry i + 1 minus entry i
    std::vector<Offset> marks_;         // marks_[k]: entry k * kMarkEvery
    Offset last_ = 0;
};

}  // namespace marvek

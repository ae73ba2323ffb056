/*
 * Keeps an ascending list of offsets as 16-bit distances in steps_, plus the full offset of every
 * kMarkEvery-th entry in marks_, with last_ holding the final entry. Reads and searches start from
 * a mark and sum at most one block of distances. Edits rewrite steps_ first and then rebuild
 * marks_ through remark, which keeps marks_ at (size() - 1) / kMarkEvery + 1 values with marks_[0]
 * at 0.
 */
#include "editing/line_starts.h"

#include <algorithm>

namespace marvek {

Offset LineStarts::operator[](std::size_t i) const {
    // For i = 130, k is 2, so the read starts at marks_[2] (entry 128) and adds steps_[128] and
    // steps_[129].
    const std::size_t k = i / kMarkEvery;
    Offset at = marks_[k];
    for (std::size_t j = k * kMarkEvery; j < i; ++j) at += steps_[j];
    return at;
}

void LineStarts::clear() {
    steps_.clear();
    marks_.assign(1, 0);
    last_ = 0;
}

void LineStarts::reserve(std::size_t n) {
    steps_.reserve(n);
    marks_.reserve(n / kMarkEvery + 1);
}

void LineStarts::truncate(std::size_t n) {
    n = std::clamp<std::size_t>(n, 1, size());
    if (n == size()) return;
    // This is read before steps_ shrinks, because the read needs the distances about to be
    // dropped.
    last_ = (*this)[n - 1];
    steps_.resize(n - 1);
    marks_.resize((n - 1) / kMarkEvery + 1);
}

void LineStarts::push_back(Offset start) {
    steps_.push_back(static_cast<std::uint16_t>(start - last_));
    last_ = start;
    if ((size() - 1) % kMarkEvery == 0) marks_.push_back(start);
}

std::size_t LineStarts::upperBound(Offset pos) const {
    if (pos < 0) return 0;
    // The last mark at or before pos; the one after it, if any, lies beyond.
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(marks_.begin(), marks_.end(), pos) - marks_.begin()) - 1;
    std::size_t i = k * kMarkEvery;
    const std::size_t end = std::min(size(), i + kMarkEvery);
    for (Offset at = marks_[k]; i + 1 < end && at + steps_[i] <= pos; ++i) at += steps_[i];
    // The walk stops at the block's end at the latest, and then the next mark's entry, or size(),
    // is the answer.
    return i + 1;
}

std::size_t LineStarts::lowerBound(std::size_t from, Offset pos) const {
    // Offsets are integers, so the first entry of at least pos is the first entry above pos - 1.
    return std::max(from, upperBound(pos - 1));
}

void LineStarts::replace(std::size_t from, std::size_t to, std::span<const Offset> fresh, Offset delta) {
    const std::size_t n = size();
    to = std::min(to, n);
    from = std::clamp<std::size_t>(from, 1, to);
    // The distances that lead into entries from..to (to itself only when it stays) give way to
    // those of the fresh entries and of the one after them.
    const bool keeps = to < n;
    Offset prev = (*this)[from - 1];
    std::vector<std::uint16_t> mid;
    mid.reserve(fresh.size() + 1);
    for (const Offset f : fresh) {
        mid.push_back(static_cast<std::uint16_t>(f - prev));
        prev = f;
    }
    if (keeps) {
        mid.push_back(static_cast<std::uint16_t>((*this)[to] + delta - prev));
        last_ += delta;
    } else {
        last_ = prev;
    }
    const std::size_t first = from - 1;
    // Steps first to to - 1 lead into entries from to to; when to is size() the last of these does
    // not exist, so the count stops at steps_.size().
    const std::size_t old = std::min(to, steps_.size()) - first;
    if (mid.size() >= old) {
        std::copy(mid.begin(), mid.begin() + static_cast<std::ptrdiff_t>(old), steps_.begin() + static_cast<std::ptrdiff_t>(first));
        steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(first + old), mid.begin() + static_cast<std::ptrdiff_t>(old), mid.end());
    } else {
        std::copy(mid.begin(), mid.end(), steps_.begin() + static_cast<std::ptrdiff_t>(first));
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(first + mid.size()),
                     steps_.begin() + static_cast<std::ptrdiff_t>(first + old));
    }
    // A changed count moves each later mark onto a different entry, so every mark from `from` on
    // is rebuilt.
    if (mid.size() != old || !keeps) {
        marks_.resize((size() - 1) / kMarkEvery + 1);
        remark(from, size());
        return;
    }
    // The same entries from `to` on, each moved by delta: their marks move with them.
    const std::size_t k = remark(from, to);
    for (std::size_t m = k; m < marks_.size(); ++m) marks_[m] += delta;
}

std::size_t LineStarts::remark(std::size_t from, std::size_t to) {
    // This starts at the first mark whose entry is at or after from, and never at mark 0; from =
    // 100 and to = 300 rebuild marks 2 to 4 and return 5.
    std::size_t k = std::max<std::size_t>(1, (from + kMarkEvery - 1) / kMarkEvery);
    for (; k < marks_.size() && k * kMarkEvery < to; ++k) {
        Offset at = marks_[k - 1];
        for (std::size_t j = (k - 1) * kMarkEvery; j < k * kMarkEvery; ++j) at += steps_[j];
        marks_[k] = at;
    }
    return k;
}

}  // namespace marvek

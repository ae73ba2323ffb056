// Where each pane of the status bar ends, the same in both front ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace marvek {

// The right edge of each pane, from the panes in order (each with a `width`): the running sum
// of the widths, kept within 32 bits; a width of -1 reaches the bar's end, and every pane after
// such a one gets 0.
template <class Panes>
std::vector<std::int32_t> PaneRightEdges(const Panes& panes) {
    std::vector<std::int32_t> edges;
    edges.reserve(std::size(panes));
    std::int64_t sum = 0;
    bool reachedEnd = false;
    for (const auto& pane : panes) {
        if (reachedEnd) {
            edges.push_back(0);
        } else if (pane.width == -1) {
            edges.push_back(-1);
            reachedEnd = true;
        } else {
            sum = std::clamp<std::int64_t>(sum + pane.width, INT32_MIN, INT32_MAX);
            edges.push_back(static_cast<std::int32_t>(sum));
        }
    }
    return edges;
}

}  // namespace marvek

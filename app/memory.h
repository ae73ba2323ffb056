// Every memory request of the program that cannot be met ends in the run-time error box with
// the number of bytes asked for. Linked into each executable: it replaces operator new and
// watches malloc, calloc and realloc, which the toolkit uses for its own data.
#pragma once

#include <cstddef>

namespace marvek::testing {
// For tests: the next request of at least this many bytes fails (0 disarms).
void FailNextRequest(std::size_t atLeast) noexcept;
}  // namespace marvek::testing

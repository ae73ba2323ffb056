// Refusals of the program's allocator, as the system would refuse: an allocator table in front
// of the system's (linux/alloc_interposer.h), which the program never installs.
#pragma once

#include <cstddef>

namespace marvek::testing {
// The next request of at least this many bytes is refused once (0 disarms); the reserve then
// meets it.
void FailNextRequest(std::size_t atLeast) noexcept;
// Every request of at least this many bytes is refused, also after the reserve is given back
// (0 disarms): it ends in the box at once.
void RefuseRequestsFrom(std::size_t atLeast) noexcept;
}  // namespace marvek::testing

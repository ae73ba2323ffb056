// The tests' hook into the core's allocations: a table in front of the core's own allocator
// (core/alloc.h SetAllocMethods), which the program never installs.
#pragma once

#include <cstdint>

namespace marvek {

// The n-th following request of the core (1 = the next one) fails; 0 disarms.
void FailAllocationAfter(std::int64_t n) noexcept;

}  // namespace marvek

// The tests' hook into the core's allocations; the program never arms it.
#pragma once

#include <cstdint>

namespace marvek {

// The n-th following request of the core (1 = the next one) fails; 0 disarms.
void FailAllocationAfter(std::int64_t n) noexcept;

}  // namespace marvek

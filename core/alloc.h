// Memory for the core's results, and what happens when a request cannot be met.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marvek {

// Called with the number of bytes asked for when a request fails. The program's handler
// does not return; if none is set, or it returns, the core throws std::bad_alloc.
using AllocFailureHandler = void (*)(std::int64_t bytes);
void SetAllocFailureHandler(AllocFailureHandler handler) noexcept;

// For tests: the n-th following request of the core (1 = the next one) fails; 0 disarms.
void FailAllocationAfter(std::int64_t n) noexcept;

void* AllocateBytes(std::size_t n);
void FreeBytes(void* p, std::size_t n) noexcept;

}  // namespace marvek

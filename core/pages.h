// The system's pages under the core's large buffers: address space reserved, made usable as it
// is written, given back. One implementation per system: core/unix/pages.cpp (mmap, mprotect,
// madvise, mremap) and core/windows/pages.cpp (VirtualAlloc, VirtualFree).
#pragma once

#include <cstdint>

namespace marvek::pages {

// The size of the huge pages a mapping can be advised to use; 0 where the system offers no
// such advice (Windows' large pages need a privilege and are committed whole up front).
std::uint64_t HugePageBytes() noexcept;
// The unit of reservations: lengths and alignments are multiples of it.
std::uint64_t Granularity() noexcept;

// n bytes of address space (a multiple of Granularity()) starting at a multiple of `align` (a
// power of two, at least Granularity()), nothing usable yet; null if refused. Where `align` is
// HugePageBytes(), the reservation is advised to use huge pages; a refused advice is no error.
void* Reserve(std::uint64_t n, std::uint64_t align) noexcept;
// Makes [p, p + n) of a reservation usable; false if refused.
bool Commit(void* p, std::uint64_t n) noexcept;
// Gives the memory of [p, p + n) back, keeping the address space reserved.
void Decommit(void* p, std::uint64_t n) noexcept;
// Gives a reservation (or its tail) back.
void Release(void* p, std::uint64_t n) noexcept;
// Moves the usable pages [from, from + n) to the start of a reservation at `to`, their contents
// with them, without copying, and makes it usable up to `to + grown` (grown >= n), as one
// mapping; false where the system cannot or refuses (then nothing moved, and [to, to + grown)
// may no longer be reserved).
bool Move(void* from, std::uint64_t n, void* to, std::uint64_t grown) noexcept;

}  // namespace marvek::pages

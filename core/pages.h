// Address space reserved and committed page by page, for the core's large buffers on Windows,
// where realloc copies a block to grow it. The system calls live with the Windows front end
// (win32/pages.cpp), which the core's Windows build compiles in.
#pragma once

#include <cstdint>

namespace marvek::pages {
// n bytes of address space, nothing committed; null if refused.
void* Reserve(std::uint64_t n) noexcept;
// Makes [p, p + n) of a reservation usable; false if refused.
bool Commit(void* p, std::uint64_t n) noexcept;
// Gives the memory of [p, p + n) back, keeping the address space.
bool Decommit(void* p, std::uint64_t n) noexcept;
// Gives a whole reservation back.
void Release(void* base) noexcept;
}  // namespace marvek::pages

#include "core/pages.h"

#include <windows.h>

namespace marvek::pages {

std::uint64_t HugePageBytes() noexcept { return 0; }
// Reservations start on the allocation granularity, 64 KiB; lengths need only whole pages, but
// a reservation's tail is address space nothing else can use either.
std::uint64_t Granularity() noexcept { return std::uint64_t{64} << 10; }

void* Reserve(std::uint64_t n, std::uint64_t) noexcept { return VirtualAlloc(nullptr, n, MEM_RESERVE, PAGE_NOACCESS); }

bool Commit(void* p, std::uint64_t n) noexcept { return VirtualAlloc(p, n, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

void Decommit(void* p, std::uint64_t n) noexcept { VirtualFree(p, n, MEM_DECOMMIT); }

// Only a whole reservation can go back: a tail stays until its reservation goes.
void Release(void* p, std::uint64_t) noexcept { VirtualFree(p, 0, MEM_RELEASE); }

bool Move(void*, std::uint64_t, void*, std::uint64_t) noexcept { return false; }

}  // namespace marvek::pages

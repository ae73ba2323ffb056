/*
 * Wraps the Windows virtual-memory calls: reserve an inaccessible range, commit or decommit pages
 * of it read-write, then release it.
 */
#include "core/pages.h"

#include <windows.h>

namespace marvek::pages {

void* Reserve(std::uint64_t n) noexcept { return VirtualAlloc(nullptr, n, MEM_RESERVE, PAGE_NOACCESS); }

bool Commit(void* p, std::uint64_t n) noexcept { return VirtualAlloc(p, n, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

bool Decommit(void* p, std::uint64_t n) noexcept { return VirtualFree(p, n, MEM_DECOMMIT) != 0; }

// Size zero with MEM_RELEASE frees the whole reservation, so base must be the address Reserve
// returned.
void Release(void* base) noexcept { VirtualFree(base, 0, MEM_RELEASE); }

}  // namespace marvek::pages

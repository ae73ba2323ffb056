#include "core/pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace marvek::pages {
namespace {
// Only x86-64 and arm64 with 4 KiB pages are built; both have 2 MiB huge pages.
constexpr std::uint64_t kHugePageBytes = std::uint64_t{2} << 20;

std::uint64_t Page() noexcept {
    static const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return page;
}
}  // namespace

std::uint64_t HugePageBytes() noexcept { return Page() == 4096 ? kHugePageBytes : 0; }
std::uint64_t Granularity() noexcept { return Page(); }

void* Reserve(std::uint64_t n, std::uint64_t align) noexcept {
    // Mapped inaccessible: such a mapping is charged no commit where the system counts it
    // (overcommit_memory=2), only once Commit makes it writable. The kernel places large
    // mappings on 2 MiB boundaries only from 6.7 on, and only some, so the alignment is made
    // here: mapped larger, then cut to its aligned part.
    const std::uint64_t over = align > Page() ? align - Page() : 0;
    void* mapped = mmap(nullptr, n + over, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (base + align - 1) / align * align;
    if (aligned > base) munmap(mapped, aligned - base);
    if (base + over > aligned) munmap(reinterpret_cast<void*>(aligned + n), base + over - aligned);
    // Where the kernel has transparent huge pages off or unsupported, it refuses the advice and
    // small pages serve.
    if (align == kHugePageBytes) madvise(reinterpret_cast<void*>(aligned), n, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

bool Commit(void* p, std::uint64_t n) noexcept { return mprotect(p, n, PROT_READ | PROT_WRITE) == 0; }

void Decommit(void* p, std::uint64_t n) noexcept {
    madvise(p, n, MADV_DONTNEED);
    mprotect(p, n, PROT_NONE);
}

void Release(void* p, std::uint64_t n) noexcept { munmap(p, n); }

// Grown in the same call, the block stays one mapping, which the next move needs.
bool Move(void* from, std::uint64_t n, void* to, std::uint64_t grown) noexcept {
    return mremap(from, n, grown, MREMAP_MAYMOVE | MREMAP_FIXED, to) != MAP_FAILED;
}

}  // namespace marvek::pages

// Memory for the core's results, and what happens when a request cannot be met.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marvek {

// Called with the number of bytes asked for when a request fails. The program's handler
// does not return; if none is set, or it returns, the core throws std::bad_alloc.
using AllocFailureHandler = void (*)(std::int64_t bytes);
void SetAllocFailureHandler(AllocFailureHandler handler) noexcept;

// Called before each request of the core: the program's own code runs there, outside any
// library, so an earlier refusal that is still to be reported can be reported there instead
// of going on with more work.
using AllocCheckpoint = void (*)();
void SetAllocCheckpoint(AllocCheckpoint checkpoint) noexcept;

// The longest Text there can be: lengths are 32-bit signed integers.
inline constexpr std::uint64_t kMaxTextBytes = 0x7FFFFFFF;

// A result buffer of n bytes. A request above kMaxTextBytes cannot be represented and
// fails like one the system cannot meet: the handler gets n, then std::bad_alloc.
// On Linux, buffers of kHugeBytes and more are advised to use huge pages (and from 32 MiB on
// are 2 MiB-aligned for them), since the first touch of fresh 4 KiB pages dominates the cost
// of large results. On Windows, which offers no such hint, they are address space reserved
// for twice their size and committed as they are used, so that they grow in place.
inline constexpr std::uint64_t kHugeBytes = std::uint64_t{2} << 20;
void* AllocateBytes(std::uint64_t n);
// A buffer's capacity for n units with room to grow: an edit box that takes a text over copies
// nothing at its first keystroke.
constexpr std::size_t WithHeadroom(std::size_t n) { return n + n / 16 + 64; }
// The same advice for a large buffer made elsewhere (an edit box's text), given before it is
// first written: the 2 MiB-aligned part of [p, p + n).
void AdviseHugePages(const void* p, std::uint64_t n) noexcept;
// Gives back the unused tail of a buffer from AllocateBytes when it is large enough to
// matter; returns the (possibly moved) buffer, never fails.
void* ShrinkBytes(void* p, std::uint64_t oldSize, std::uint64_t newSize) noexcept;
// Grows a buffer from AllocateBytes to n bytes, its contents kept; returns the (possibly
// moved) buffer, and fails as AllocateBytes does. A large block grows in place or is mapped
// anew without a copy where the system can (glibc remaps it; on Windows it grows within its
// reservation).
void* GrowBytes(void* p, std::uint64_t oldSize, std::uint64_t n);
void FreeBytes(void* p, std::uint64_t n) noexcept;

}  // namespace marvek

// The replacements of the C allocator's entry points (malloc, calloc, realloc, reallocarray,
// memalign, aligned_alloc, posix_memalign, valloc, pvalloc) and of every operator new and
// delete. Linked into every executable that links the shell: its own references to malloc are
// resolved there first, and the dynamic linker binds the libraries' references (the toolkit's,
// libc's own) to the executable's definitions.
//
// A request the system refuses never comes back as a null pointer or a std::bad_alloc: it goes
// to the failure state (alloc_failure.h), which meets it from the reserve or ends the process in
// the error box. free() keeps freed blocks of megabytes a while for reuse, and hands every other
// block to the allocator underneath, which all blocks come from.
//
// What it relies on: glibc exports its allocator under __libc_malloc, __libc_calloc,
// __libc_realloc and __libc_memalign, and frees all of them with free(); its valloc and pvalloc
// do not pass through memalign, hence replaced as well. Under AddressSanitizer the allocator
// underneath is the sanitizer's, under __interceptor_malloc and the like (run with
// allocator_may_return_null=1 for a refusal to reach this code).
#pragma once

#include <cstddef>

namespace marvek {
// Gives the freed blocks of megabytes that are kept for reuse back to the system; for when the
// program is idle.
void ReleaseKeptBlocks() noexcept;
}  // namespace marvek

namespace marvek::testing {
// The next request of at least this many bytes is refused once, as the system would refuse it
// (0 disarms); the reserve then meets it.
void FailNextRequest(std::size_t atLeast) noexcept;
// Every request of at least this many bytes is refused, also after the reserve is given back
// (0 disarms): it ends in the box at once.
void RefuseRequestsFrom(std::size_t atLeast) noexcept;
}  // namespace marvek::testing

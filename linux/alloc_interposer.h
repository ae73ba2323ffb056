// The replacements of the C allocator's entry points (malloc, calloc, realloc, reallocarray,
// memalign, aligned_alloc, posix_memalign, valloc, pvalloc) and of every operator new and
// delete. Linked into every executable that links the shell: its own references to malloc are
// resolved there first, and the dynamic linker binds the libraries' references (the toolkit's,
// libc's own) to the executable's definitions.
//
// They only turn a refusal into what alloc_failure.h describes: a request the system refuses
// never comes back as a null pointer or a std::bad_alloc. Before that, the core's spare buffers
// (core/alloc.h) go back and the request is made again: they are memory nobody uses. Every
// block comes from the allocator underneath and goes back to it.
//
// What it relies on: glibc exports its allocator under __libc_malloc, __libc_calloc,
// __libc_realloc and __libc_memalign, and frees all of them with free(); its valloc and pvalloc
// do not pass through memalign, hence replaced as well. Under AddressSanitizer the allocator
// underneath is the sanitizer's, under __interceptor_malloc and the like (run with
// allocator_may_return_null=1 for a refusal to reach this code).
#pragma once

#include <cstddef>

namespace marvek {

// The allocator underneath, as a table: tests put one in front of it that refuses chosen
// requests as the system would. Each function returns null where the request is refused.
struct UnderlyingAllocator {
    void* (*malloc)(std::size_t n) noexcept;
    void* (*calloc)(std::size_t count, std::size_t size) noexcept;
    void* (*realloc)(void* p, std::size_t n) noexcept;
    void* (*memalign)(std::size_t align, std::size_t n) noexcept;
};
const UnderlyingAllocator& SystemAllocator() noexcept;
// Installs a table (null: the system's again).
void SetUnderlyingAllocator(const UnderlyingAllocator* allocator) noexcept;

}  // namespace marvek

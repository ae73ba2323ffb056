// Memory for the core's results, and what happens when a request cannot be met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>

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

// Buffers from this size on are large buffers: address space of their own, reserved for them
// and made usable as far as they are written, so that they grow in place (or, on Linux, are
// moved without a copy), in huge pages where the system offers them (the first touch of fresh
// 4 KiB pages costs more than the work that fills them), and kept warm for the next result
// once freed (see ReleaseSpareBuffers). Smaller ones come from the ordinary allocator.
inline constexpr std::uint64_t kLargeBytes = std::uint64_t{2} << 20;

// A result buffer of n bytes. A request above kMaxTextBytes cannot be represented and
// fails like one the system cannot meet: the handler gets n, then std::bad_alloc.
void* AllocateBytes(std::uint64_t n);
// A buffer's capacity for n units with room to grow: an edit box that takes a text over copies
// nothing at its first keystroke.
constexpr std::size_t WithHeadroom(std::size_t n) { return n + n / 16 + 64; }
// Gives back the unused tail of a buffer from AllocateBytes when it is large enough to
// matter; returns the (possibly moved) buffer, never fails.
void* ShrinkBytes(void* p, std::uint64_t oldSize, std::uint64_t newSize) noexcept;
// Grows a buffer from AllocateBytes to n bytes, its contents kept; returns the (possibly
// moved) buffer, and fails as AllocateBytes does.
void* GrowBytes(void* p, std::uint64_t oldSize, std::uint64_t n);
// n: the size the buffer was last given (by AllocateBytes, GrowBytes or ShrinkBytes).
void FreeBytes(void* p, std::uint64_t n) noexcept;

// Large buffers the next results will need, made ready in spare time: `reserve` bytes each,
// the first `touch` of them in memory already. Replaces what was asked before. Nothing is
// done here; PrepareSomeBuffers does it a step at a time.
struct BufferWish {
    std::uint64_t reserve = 0;
    std::uint64_t touch = 0;
};
void PrepareBuffers(std::span<const BufferWish> wishes) noexcept;
// One step of that, a few milliseconds at most; whether more remains. A request the system
// refuses here is dropped quietly: spare work asks nothing of the user.
bool PrepareSomeBuffers() noexcept;
// Gives back the large buffers kept warm or made ready: when the program has been idle a
// while. A request the system refuses gives them back first, too.
bool ReleaseSpareBuffers() noexcept;  // whether any went back
// What is kept warm or made ready, in bytes the system holds for it.
std::uint64_t SpareBufferBytes() noexcept;

// The allocator under the core's buffers, as a table that tests replace (to refuse a chosen
// request, or count them). Each function returns null where the request is refused; grow
// keeps p then. The default is the core's own (SystemAllocMethods).
struct AllocMethods {
    void* (*allocate)(std::uint64_t n) noexcept;
    void* (*grow)(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept;
    void* (*shrink)(void* p, std::uint64_t oldSize, std::uint64_t n) noexcept;
    void (*release)(void* p, std::uint64_t n) noexcept;
};
const AllocMethods& SystemAllocMethods() noexcept;
// Installs a table (null: the core's own again); returns the one it replaces.
const AllocMethods* SetAllocMethods(const AllocMethods* methods) noexcept;

// For the standard containers that hold texts of megabytes (a decoded text, an edit box's
// text): large buffers from kLargeBytes on, the ordinary allocator below.
template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() noexcept = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > kMaxTextBytes / sizeof(T)) return static_cast<T*>(AllocateBytes(std::uint64_t{n} * sizeof(T)));
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= kLargeBytes ? AllocateBytes(bytes) : ::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes) {
            FreeBytes(p, bytes);
        } else {
            ::operator delete(p);
        }
    }
    template <typename U>
    friend bool operator==(const LargeAllocator&, const LargeAllocator<U>&) noexcept {
        return true;
    }
};

// UTF-16 text of megabytes in large buffers; views and comparisons as std::u16string's.
using WideText = std::basic_string<char16_t, std::char_traits<char16_t>, LargeAllocator<char16_t>>;
inline bool operator==(const WideText& a, const std::u16string& b) noexcept {
    return std::u16string_view(a) == std::u16string_view(b);
}

}  // namespace marvek

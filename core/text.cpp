/*
 * Owns a Text's buffer through the core allocator: buffers come from AllocateBytes, GrowBytes or
 * ShrinkBytes and go back through FreeBytes with size_, so size_ must stay the length the
 * allocator last handed out. A zero-length constructor or Uninitialized(0) allocates nothing.
 */
#include "core/text.h"

#include <cstring>
#include <utility>

#include "core/alloc.h"

namespace marvek {

Text::Text(std::string_view bytes) {
    const std::size_t n = UpToZero(bytes).size();
    if (n == 0) return;
    data_ = static_cast<char*>(AllocateBytes(n));
    std::memcpy(data_, bytes.data(), n);
    size_ = n;
}

Text::Text(const Text& other) : Text(other.view()) {}
Text::Text(Text&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
Text& Text::operator=(const Text& other) {
    // Builds a copy, then move-assigns it; the swap hands this object's old buffer to the
    // temporary, which frees it.
    if (this != &other) *this = Text(other);
    return *this;
}
Text& Text::operator=(Text&& other) noexcept {
    // Swapping rather than freeing leaves the old buffer to other's destructor.
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}
Text::~Text() { if (data_) FreeBytes(data_, size_); }

Text Text::Uninitialized(std::uint64_t n) {
    Text t;
    if (n == 0) return t;
    t.data_ = static_cast<char*>(AllocateBytes(n));
    t.size_ = n;
    return t;
}

void Text::Grow(std::uint64_t n) {
    if (n <= size_) return;
    // GrowBytes keeps the first size_ bytes; the new ones are for the caller to fill.
    data_ = static_cast<char*>(GrowBytes(data_, size_, n));
    size_ = static_cast<std::size_t>(n);
}

void Text::Shrink(std::size_t n) noexcept {
    if (n >= size_) return;
    data_ = static_cast<char*>(ShrinkBytes(data_, size_, n));
    size_ = n;
}

}  // namespace marvek

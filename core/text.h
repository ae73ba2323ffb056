// Text: bytes in code page 936 that end at their first zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace marvek {

class Text {
public:
    Text() noexcept = default;
    // Keeps the bytes before the first zero byte: a Text never holds one.
    explicit Text(std::string_view bytes);

    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    std::string_view view() const noexcept { return {data_ ? data_ : "", size_}; }
    const char* data() const noexcept { return data_ ? data_ : ""; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    friend bool operator==(const Text& a, const Text& b) noexcept { return a.view() == b.view(); }

    // For code that builds a Text in place (the core's operations, the window's code-page
    // boundary): n bytes whose contents the caller fills (without zero bytes), then trims with
    // Shrink. A request of more than kMaxTextBytes
    // (core/alloc.h) fails through the allocation failure handler with n.
    static Text Uninitialized(std::uint64_t n);
    char* MutableData() noexcept { return data_; }
    void Shrink(std::size_t n) noexcept;
    // The other way: n bytes, the first ones kept and the new ones for the caller to fill.
    void Grow(std::uint64_t n);

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The bytes before the first zero byte, as a Text made of them holds.
inline std::string_view UpToZero(std::string_view bytes) {
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    return zero ? bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data())) : bytes;
}

}  // namespace marvek

// Bytes: a length-counted run of bytes of any value, zero included.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text.h"

namespace marvek {

class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    static Bytes OfByte(std::uint8_t b) { return Bytes(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    std::string_view view() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }

private:
    std::string bytes_;
};

Bytes JoinBytes(std::initializer_list<Bytes> parts);
// The bytes before the first zero byte.
Text BytesToText(const Bytes& bytes);

}  // namespace marvek

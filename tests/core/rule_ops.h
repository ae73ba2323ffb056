// The small operations in whose terms the conversions' rules are stated: reading a byte's
// code, hex digits of a value, cutting and joining texts, pieces of a listing, and Bytes.
// The conversions themselves run on faster kernels; the plain reference of the tests
// (reference.h) is built from these, step by step as the rules read, and the tests and the
// benchmarks cut listings with them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_pages.h"
#include "core/small_ops.h"
#include "core/text.h"

namespace marvek {

// The byte at a 1-based position as a signed 8-bit code; 0 outside the text.
std::int32_t ByteCodeAt(const Text& text, std::int32_t position = 1);
// The 32 bits of value as unsigned hex, uppercase, no leading zeros.
Text HexDigits(std::int32_t value);
// The last count bytes; empty for a count of 0 or less.
Text RightBytes(const Text& text, std::int32_t count);
Text JoinTexts(std::initializer_list<Text> parts);

// The pieces of a listing, cut as core/pieces.h says.
std::vector<Text> SplitAtSpaces(const Text& text, Stepping stepping = Stepping::kHighBit);
// a to z upper-cased; the second byte of a two-byte unit stays as it is.
Text UpperCaseAscii(const Text& text, Stepping stepping = Stepping::kHighBit);
std::uint8_t PieceToByte(const Text& piece, Stepping stepping = Stepping::kHighBit);

// A length-counted run of bytes of any value, zero included.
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

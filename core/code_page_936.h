// The byte classes of code page 936, for all code that reads its bytes: the maps between the
// characters of a box and their bytes, and the front end's converter. The conversions of the
// core do not use them: their units are a byte below 0x80, or one of 0x80 or above with the
// byte after it, whatever the code page makes of them.
#pragma once

#include <cstdint>

namespace marvek::cp936 {

// The first byte of a two-byte character, and the bytes that may follow it. Every such pair
// is one character of the first plane, never U+FFFD.
constexpr bool IsLeadByte(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool IsTrailByte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// The two single bytes at or above 0x80 and their characters; every byte below 0x80 is the
// character of its own code.
inline constexpr char16_t kByte80 = u'\u20AC';
inline constexpr char16_t kByteFF = u'\uF8F5';

// What the decoder shows for a lead byte without a trail byte after it; the byte after it
// then stands for itself.
inline constexpr char16_t kUnshown = u'\uFFFD';

}  // namespace marvek::cp936

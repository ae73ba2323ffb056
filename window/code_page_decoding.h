// Decoding code page 936 by one walk on both platforms: long runs of ASCII are widened here,
// a lead byte without a trail byte after it becomes U+FFFD (the byte after it then stands for
// itself), and only runs of whole characters go to the platform's converter. Windows' converter
// alone would turn such a lead byte into '?' and take the next byte along, so that a line feed
// or a digit vanished; this way every byte of a listing stays visible, the notice for such
// bytes holds on both platforms, and a listing, which is nothing but ASCII, never goes through
// a converter at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace marvek {

// The most bytes a run handed to the converter holds.
inline constexpr std::size_t kMaxDecodeRun = 8192 + 64;

// Appends the characters of `run` to `out`: whole characters of the code page (one byte below
// 0x80, 0x80 or 0xFF, or a lead byte with its trail byte), at most kMaxDecodeRun bytes, so at
// most one unit a byte.
using DecodeRun = std::function<void(std::string_view run, std::u16string& out)>;

// The text of `bytes`, with room to grow beyond it, so that an edit box can take it over and
// the first keystroke in it copies nothing.
std::u16string DecodeCodePage936(std::string_view bytes, const DecodeRun& convert);

}  // namespace marvek

// The double-byte ANSI code pages Marvek converts in: their numbers, names and the byte rules
// that stepping through a Text by characters needs. The core stays byte-based; only those
// rules differ between the code pages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace marvek {

enum class CodePageId : std::uint16_t {
    k936 = 936,  // GBK, simplified Chinese
    k950 = 950,  // Big5, traditional Chinese
    k932 = 932,  // Shift-JIS, Japanese
    k949 = 949,  // UHC, Korean
};

struct CodePageInfo {
    CodePageId id;
    std::uint16_t number;
    std::string_view name;  // as menus and the banner show it: "GBK"
    // The ideographic space U+3000 as its two bytes.
    std::uint8_t spaceLead, spaceTrail;
};

// In the order the menus list them.
inline constexpr std::array<CodePageInfo, 4> kCodePages = {{
    {CodePageId::k936, 936, "GBK", 0xA1, 0xA1},
    {CodePageId::k950, 950, "Big5", 0xA1, 0x40},
    {CodePageId::k932, 932, "Shift-JIS", 0x81, 0x40},
    {CodePageId::k949, 949, "UHC", 0xA1, 0xA1},
}};

constexpr const CodePageInfo& InfoOf(CodePageId id) {
    for (const CodePageInfo& info : kCodePages)
        if (info.id == id) return info;
    return kCodePages[0];
}

// Whether a byte begins a two-byte character when the core steps through a Text. 936, 950 and
// 949 take every byte of 0x80 or above, by the high bit alone; 932 only 81-9F and E0-FC, since
// its A1-DF are half-width katakana of one byte.
constexpr bool StartsTwoByteUnit(CodePageId id, std::uint8_t b) {
    if (id == CodePageId::k932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x80;
}

}  // namespace marvek

// The double-byte ANSI code pages Marvek converts in: their numbers, names and byte rules.
// The conversions of the core stay byte-based; they only need to know which bytes begin a
// character of two (Stepping) and which two bytes are the ideographic space. The rest (lead
// and trail bytes as the platforms' decoders read them, the characters of the single bytes
// above 7F) is for the code that maps a box's characters to their bytes.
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

// How the core steps through a Text by characters. kHighBit takes every byte of 0x80 or above
// as the first of two; kShiftJis only 81-9F and E0-FC, since its A1-DF are half-width katakana
// of one byte, which the high-bit rule would pair with the byte after them.
enum class Stepping : std::uint8_t { kHighBit, kShiftJis };

// The characters of the bytes at or above 0x80 that are no lead byte, as the platforms'
// decoders give them: up to two single code points and up to two ranges, byte b of a range
// giving first + (b - firstByte).
struct SingleBytes {
    struct One {
        std::uint8_t byte;
        char16_t unit;
    };
    struct Range {
        std::uint8_t firstByte, lastByte;
        char16_t first;
    };
    One ones[2];
    Range ranges[2];  // lastByte < firstByte: none
};

struct CodePageInfo {
    CodePageId id;
    std::uint16_t number;
    std::string_view name;  // as menus and the banner show it: "GBK"
    Stepping stepping;
    // The ideographic space U+3000 as its two bytes.
    std::uint8_t spaceLead, spaceTrail;
    // Lead bytes: leadFirst-leadLast, and leadFirst2-leadLast2 (empty when reversed).
    std::uint8_t leadFirst, leadLast, leadFirst2, leadLast2;
    // Trail bytes: up to three ranges (empty when reversed).
    std::uint8_t trails[3][2];
    SingleBytes singles;
    // What Windows shows for a lead and a trail byte that the code page assigns no character.
    char16_t unassigned;
};

// In the order the menus list them.
inline constexpr std::array<CodePageInfo, 4> kCodePages = {{
    {CodePageId::k936, 936, "GBK", Stepping::kHighBit, 0xA1, 0xA1, 0x81, 0xFE, 1, 0,
     {{0x40, 0x7E}, {0x80, 0xFE}, {1, 0}},
     {{{0x80, u'\u20AC'}, {0xFF, u'\uF8F5'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
    {CodePageId::k950, 950, "Big5", Stepping::kHighBit, 0xA1, 0x40, 0x81, 0xFE, 1, 0,
     {{0x40, 0x7E}, {0xA1, 0xFE}, {1, 0}},
     {{{0x80, u'\u0080'}, {0xFF, u'\uF8F8'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
    {CodePageId::k932, 932, "Shift-JIS", Stepping::kShiftJis, 0x81, 0x40, 0x81, 0x9F, 0xE0, 0xFC,
     {{0x40, 0x7E}, {0x80, 0xFC}, {1, 0}},
     {{{0x80, u'\u0080'}, {0xA0, u'\uF8F0'}}, {{0xA1, 0xDF, u'\uFF61'}, {0xFD, 0xFF, u'\uF8F1'}}}, u'\u30FB'},
    {CodePageId::k949, 949, "UHC", Stepping::kHighBit, 0xA1, 0xA1, 0x81, 0xFE, 1, 0,
     {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}},
     {{{0x80, u'\u0080'}, {0xFF, u'\uF8F7'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
}};

constexpr const CodePageInfo& InfoOf(CodePageId id) {
    for (const CodePageInfo& info : kCodePages)
        if (info.id == id) return info;
    return kCodePages[0];
}

// The code page of a number, or none: whether `number` is one of kCodePages.
constexpr bool IsOffered(unsigned number) {
    for (const CodePageInfo& info : kCodePages)
        if (info.number == number) return true;
    return false;
}

constexpr Stepping SteppingOf(CodePageId id) { return InfoOf(id).stepping; }

// Whether a byte begins a two-byte unit when the core steps through a Text.
constexpr bool StartsTwoByteUnit(Stepping s, std::uint8_t b) {
    if (s == Stepping::kShiftJis) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x80;
}
constexpr bool StartsTwoByteUnit(CodePageId id, std::uint8_t b) { return StartsTwoByteUnit(SteppingOf(id), b); }

// What the decoders make of a lead byte without a fitting trail byte after it: it is shown as
// U+FFFD, and the byte after it then stands for itself.
inline constexpr char16_t kUnshown = u'\uFFFD';

// The bytes of a code page as its decoder reads them, one table lookup a byte.
class ByteClasses {
public:
    static constexpr std::uint8_t kLead = 1, kTrail = 2;

    constexpr explicit ByteClasses(const CodePageInfo& info) : info_(&info) {
        for (int b = info.leadFirst; b <= info.leadLast; ++b) classes_[b] |= kLead;
        for (int b = info.leadFirst2; b <= info.leadLast2; ++b) classes_[b] |= kLead;
        for (const auto& t : info.trails)
            for (int b = t[0]; b <= t[1]; ++b) classes_[b] |= kTrail;
        for (int b = 0x80; b < 0x100; ++b)
            if (!(classes_[b] & kLead)) singles_[b - 0x80] = SingleOf(info.singles, static_cast<std::uint8_t>(b));
    }

    constexpr bool isLead(std::uint8_t b) const { return classes_[b] & kLead; }
    constexpr bool isTrail(std::uint8_t b) const { return classes_[b] & kTrail; }
    // The character of a byte that is one by itself: below 0x80 its own code, above the
    // code page's (0 where the code page gives none).
    constexpr char16_t single(std::uint8_t b) const { return b < 0x80 ? b : singles_[b - 0x80]; }
    // Whether a code unit at or above 0x80 is the character of one byte.
    constexpr bool isSingleUnit(char16_t u) const {
        for (const SingleBytes::One& one : info_->singles.ones)
            if (one.unit == u) return true;
        for (const SingleBytes::Range& r : info_->singles.ranges)
            if (r.firstByte <= r.lastByte && u >= r.first && u <= r.first + (r.lastByte - r.firstByte)) return true;
        return false;
    }
    const CodePageInfo& info() const { return *info_; }

private:
    static constexpr char16_t SingleOf(const SingleBytes& s, std::uint8_t b) {
        for (const SingleBytes::One& one : s.ones)
            if (one.byte == b) return one.unit;
        for (const SingleBytes::Range& r : s.ranges)
            if (b >= r.firstByte && b <= r.lastByte) return static_cast<char16_t>(r.first + (b - r.firstByte));
        return 0;
    }

    const CodePageInfo* info_;
    std::array<std::uint8_t, 256> classes_{};
    std::array<char16_t, 128> singles_{};
};

inline constexpr std::array<ByteClasses, 4> kByteClasses = {
    ByteClasses(kCodePages[0]), ByteClasses(kCodePages[1]), ByteClasses(kCodePages[2]), ByteClasses(kCodePages[3])};

constexpr const ByteClasses& ClassesOf(CodePageId id) {
    for (const ByteClasses& c : kByteClasses)
        if (c.info().id == id) return c;
    return kByteClasses[0];
}

}  // namespace marvek

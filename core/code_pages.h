// The code pages Marvek converts in: the four double-byte ANSI code pages, GB18030 and UTF-8,
// their numbers, names and byte rules. The conversions of the core stay byte-based; they only
// need to know how the bytes group into units (Stepping) and which bytes are the ideographic
// space. The rest (lead and trail bytes as the platforms' decoders read them, the characters of
// the single bytes above 7F) is for the code that maps a box's characters to their bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marvek {

enum class CodePageId : std::uint16_t {
    k936 = 936,  // GBK, simplified Chinese
    k950 = 950,  // Big5, traditional Chinese
    k932 = 932,  // Shift-JIS, Japanese
    k949 = 949,  // UHC, Korean
    k54936 = 54936,  // GB18030, all of Unicode in one, two or four bytes
    k65001 = 65001,  // UTF-8
    k1252 = 1252,  // Western European, as Windows converts it
    k28591 = 28591,  // ISO-8859-1: byte n is U+00nn
};

// U+FFFD, what every decoder shows for bytes that are no character: a lead byte without a
// fitting trail byte (the byte after it then stands for itself), or a maximal subpart of an
// ill-formed sequence.
inline constexpr char16_t kReplacement = u'\uFFFD';

// How the core steps through a Text by characters. kHighBit takes every byte of 0x80 or above
// as the first of two; kShiftJis only 81-9F and E0-FC, since its A1-DF are half-width katakana
// of one byte, which the high-bit rule would pair with the byte after them. kGb18030 and kUtf8
// take a unit only where the bytes form one whole (UnitLength), so a truncated or ill-formed
// sequence never swallows the space or letter after it. kSingleByte takes every byte as one.
enum class Stepping : std::uint8_t { kHighBit, kShiftJis, kGb18030, kUtf8, kSingleByte };

// Units of at most two bytes, the second taken whatever it is: the double-byte code pages.
constexpr bool IsDoubleByte(Stepping s) { return s == Stepping::kHighBit || s == Stepping::kShiftJis; }

// The lead bytes of Shift-JIS, for the scalar rule and the vector ones alike.
inline constexpr std::uint8_t kShiftJisLeads[2][2] = {{0x81, 0x9F}, {0xE0, 0xFC}};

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
    // The ideographic space U+3000 as its bytes: two, or three in UTF-8.
    struct Space {
        std::uint8_t bytes[3];
        std::uint8_t length;
        std::string_view view() const { return {reinterpret_cast<const char*>(bytes), length}; }
    } space;
    // Lead bytes: leadFirst-leadLast, and leadFirst2-leadLast2 (empty when reversed).
    std::uint8_t leadFirst, leadLast, leadFirst2, leadLast2;
    // Trail bytes: up to three ranges (empty when reversed).
    std::uint8_t trails[3][2];
    SingleBytes singles;
    // What Windows shows for a lead and a trail byte that the code page assigns no character.
    char16_t unassigned;
    // Converted by the project's own code on every platform, not by the platform's converter.
    constexpr bool ownConverter() const { return !IsDoubleByte(stepping); }
};

// In the order the menus list them. GB18030 and UTF-8 have no single bytes above 7F and no
// unassigned pairs that a platform shows its own way; their lead and trail bytes are those of
// their two-byte units (UTF-8: C2-F4 and 80-BF). 1252 and 28591 have neither lead nor trail
// bytes nor an ideographic space; of their single bytes above 7F the ranges that run with the
// characters are listed.
inline constexpr std::array<CodePageInfo, 8> kCodePages = {{
    {CodePageId::k936, 936, "GBK", Stepping::kHighBit, {{0xA1, 0xA1}, 2}, 0x81, 0xFE, 1, 0,
     {{0x40, 0x7E}, {0x80, 0xFE}, {1, 0}},
     {{{0x80, u'\u20AC'}, {0xFF, u'\uF8F5'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
    {CodePageId::k950, 950, "Big5", Stepping::kHighBit, {{0xA1, 0x40}, 2}, 0x81, 0xFE, 1, 0,
     {{0x40, 0x7E}, {0xA1, 0xFE}, {1, 0}},
     {{{0x80, u'\u0080'}, {0xFF, u'\uF8F8'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
    {CodePageId::k932, 932, "Shift-JIS", Stepping::kShiftJis, {{0x81, 0x40}, 2}, 0x81, 0x9F, 0xE0, 0xFC,
     {{0x40, 0x7E}, {0x80, 0xFC}, {1, 0}},
     {{{0x80, u'\u0080'}, {0xA0, u'\uF8F0'}}, {{0xA1, 0xDF, u'\uFF61'}, {0xFD, 0xFF, u'\uF8F1'}}}, u'\u30FB'},
    {CodePageId::k949, 949, "UHC", Stepping::kHighBit, {{0xA1, 0xA1}, 2}, 0x81, 0xFE, 1, 0,
     {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}},
     {{{0x80, u'\u0080'}, {0xFF, u'\uF8F7'}}, {{1, 0, 0}, {1, 0, 0}}}, u'?'},
    {CodePageId::k54936, 54936, "GB18030", Stepping::kGb18030, {{0xA1, 0xA1}, 2}, 0x81, 0xFE, 1, 0,
     {{0x40, 0x7E}, {0x80, 0xFE}, {1, 0}},
     {{{0x80, 0}, {0xFF, 0}}, {{1, 0, 0}, {1, 0, 0}}}, u'\uFFFD'},
    {CodePageId::k65001, 65001, "UTF-8", Stepping::kUtf8, {{0xE3, 0x80, 0x80}, 3}, 0xC2, 0xF4, 1, 0,
     {{0x80, 0xBF}, {1, 0}, {1, 0}},
     {{{0x80, 0}, {0xFF, 0}}, {{1, 0, 0}, {1, 0, 0}}}, u'\uFFFD'},
    {CodePageId::k1252, 1252, "西欧", Stepping::kSingleByte, {{0, 0, 0}, 0}, 1, 0, 1, 0,
     {{1, 0}, {1, 0}, {1, 0}},
     {{{0x80, u'\u20AC'}, {0x9F, u'\u0178'}}, {{0xA0, 0xFF, u'\u00A0'}, {1, 0, 0}}}, u'?'},
    {CodePageId::k28591, 28591, "ISO-8859-1", Stepping::kSingleByte, {{0, 0, 0}, 0}, 1, 0, 1, 0,
     {{1, 0}, {1, 0}, {1, 0}},
     {{{0x80, u'\u0080'}, {0xFF, u'\u00FF'}}, {{0x80, 0xFF, u'\u0080'}, {1, 0, 0}}}, u'?'},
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

// Whether a byte begins a two-byte unit in a double-byte code page.
constexpr bool StartsTwoByteUnit(Stepping s, std::uint8_t b) {
    if (s == Stepping::kShiftJis)
        return (b >= kShiftJisLeads[0][0] && b <= kShiftJisLeads[0][1]) || (b >= kShiftJisLeads[1][0] && b <= kShiftJisLeads[1][1]);
    return s == Stepping::kHighBit && b >= 0x80;
}
constexpr bool StartsTwoByteUnit(CodePageId id, std::uint8_t b) { return StartsTwoByteUnit(SteppingOf(id), b); }

namespace detail {
constexpr bool In(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }
}  // namespace detail

// The second bytes a UTF-8 sequence of three or four may have after its first byte b: no
// overlong form, no surrogate, nothing above U+10FFFF.
struct Utf8SecondBytes {
    std::uint8_t lo, hi;
};
constexpr Utf8SecondBytes Utf8SecondBytesAfter(std::uint8_t b) {
    return {static_cast<std::uint8_t>(b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80),
            static_cast<std::uint8_t>(b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF)};
}

// GB18030's four-byte codes count up from 81 30 81 30, one pointer each: the first 39,420
// are the rest of the first plane, those from 90 30 81 30 (pointer 189,000) on the planes
// above it, U+10000 upwards.
inline constexpr std::uint32_t kGb18030BmpFourByteCodes = 39420;
inline constexpr std::uint32_t kGb18030SupplementaryPointer = 189000;
// The pointer of the four bytes at p.
constexpr std::uint32_t Gb18030Pointer(const std::uint8_t* p) {
    return ((p[0] - 0x81u) * 10 + (p[1] - 0x30u)) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
}
// The four bytes of a pointer, the first in the highest byte.
constexpr std::uint32_t Gb18030FourBytes(std::uint32_t pointer) {
    return (0x81 + pointer / 12600) << 24 | (0x30 + pointer / 1260 % 10) << 16 | (0x81 + pointer / 10 % 126) << 8 |
           (0x30 + pointer % 10);
}

// How many bytes the unit at p takes (n > 0 bytes from p on), 1 to 4: the one rule by which
// everything that steps through bytes by characters cuts them. In a double-byte code page a
// lead byte's unit is two long even where only one byte is left; its callers decide what a
// cut unit means. In GB18030 and UTF-8 a unit is a whole sequence or one byte.
template <Stepping S>
constexpr std::size_t UnitLength(const std::uint8_t* p, std::size_t n) {
    using detail::In;
    const std::uint8_t b = p[0];
    if (b < 0x80) return 1;
    if constexpr (S == Stepping::kSingleByte) {
        return 1;
    } else if constexpr (S == Stepping::kHighBit || S == Stepping::kShiftJis) {
        return StartsTwoByteUnit(S, b) ? 2 : 1;
    } else if constexpr (S == Stepping::kGb18030) {
        // 81-FE with 40-7E or 80-FE; or 81-FE, 30-39, 81-FE, 30-39.
        if (b == 0x80 || b == 0xFF || n < 2) return 1;
        const std::uint8_t b2 = p[1];
        if (In(b2, 0x40, 0x7E) || In(b2, 0x80, 0xFE)) return 2;
        return n >= 4 && In(b2, 0x30, 0x39) && In(p[2], 0x81, 0xFE) && In(p[3], 0x30, 0x39) ? 4 : 1;
    } else {
        // The well-formed sequences of the Unicode Standard: no overlong form, no surrogate,
        // nothing above U+10FFFF.
        if (n < 2) return 1;
        const std::uint8_t b2 = p[1];
        if (In(b, 0xC2, 0xDF)) return In(b2, 0x80, 0xBF) ? 2 : 1;
        const Utf8SecondBytes second = Utf8SecondBytesAfter(b);
        if (In(b, 0xE0, 0xEF)) return n >= 3 && In(b2, second.lo, second.hi) && In(p[2], 0x80, 0xBF) ? 3 : 1;
        if (In(b, 0xF0, 0xF4))
            return n >= 4 && In(b2, second.lo, second.hi) && In(p[2], 0x80, 0xBF) && In(p[3], 0x80, 0xBF) ? 4 : 1;
        return 1;
    }
}

inline std::size_t UnitLength(Stepping s, const std::uint8_t* p, std::size_t n) {
    switch (s) {
    case Stepping::kHighBit: return UnitLength<Stepping::kHighBit>(p, n);
    case Stepping::kShiftJis: return UnitLength<Stepping::kShiftJis>(p, n);
    case Stepping::kGb18030: return UnitLength<Stepping::kGb18030>(p, n);
    case Stepping::kUtf8: return UnitLength<Stepping::kUtf8>(p, n);
    case Stepping::kSingleByte: return UnitLength<Stepping::kSingleByte>(p, n);
    }
    return 1;
}

// One character as the decoders of GB18030 and UTF-8 read the bytes at p (n > 0 of them): how
// many bytes it takes, how many UTF-16 units it gives, and whether it is U+FFFD for bytes that
// are no character. Each maximal subpart of an ill-formed sequence (the longest start of a
// well-formed one, else one byte) is one U+FFFD, as the Unicode Standard recommends; so is a
// four-byte GB18030 code that no character has.
struct DecodedCharacter {
    std::uint8_t bytes, units;
    bool unshown;
};

template <Stepping S>
constexpr DecodedCharacter CharacterAt(const std::uint8_t* p, std::size_t n) {
    static_assert(S == Stepping::kGb18030 || S == Stepping::kUtf8);
    using detail::In;
    const std::uint8_t b = p[0];
    if (b < 0x80) return {1, 1, false};
    const std::size_t unit = UnitLength<S>(p, n);
    if constexpr (S == Stepping::kGb18030) {
        if (unit == 2) return {2, 1, false};
        if (unit == 4) {
            const std::uint32_t pointer = Gb18030Pointer(p);
            if (pointer < kGb18030BmpFourByteCodes) return {4, 1, false};
            if (pointer >= kGb18030SupplementaryPointer && pointer - kGb18030SupplementaryPointer < 0x100000)
                return {4, 2, false};
            return {4, 1, true};
        }
        if (b == 0x80 || b == 0xFF || n < 2 || !In(p[1], 0x30, 0x39)) return {1, 1, true};
        return {static_cast<std::uint8_t>(n >= 3 && In(p[2], 0x81, 0xFE) ? 3 : 2), 1, true};
    } else {
        if (unit > 1) return {static_cast<std::uint8_t>(unit), static_cast<std::uint8_t>(unit == 4 ? 2 : 1), false};
        // Ill-formed: how far the bytes are the start of a sequence of three or four.
        const Utf8SecondBytes second = Utf8SecondBytesAfter(b);
        if (!In(b, 0xE0, 0xF4) || n < 2 || !In(p[1], second.lo, second.hi)) return {1, 1, true};
        if (In(b, 0xE0, 0xEF) || n < 3 || !In(p[2], 0x80, 0xBF)) return {2, 1, true};
        return {3, 1, true};
    }
}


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

inline constexpr std::array<ByteClasses, 8> kByteClasses = {
    ByteClasses(kCodePages[0]), ByteClasses(kCodePages[1]), ByteClasses(kCodePages[2]), ByteClasses(kCodePages[3]),
    ByteClasses(kCodePages[4]), ByteClasses(kCodePages[5]), ByteClasses(kCodePages[6]), ByteClasses(kCodePages[7])};

constexpr const ByteClasses& ClassesOf(CodePageId id) {
    for (const ByteClasses& c : kByteClasses)
        if (c.info().id == id) return c;
    return kByteClasses[0];
}

}  // namespace marvek

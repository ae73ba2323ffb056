#include "win32/code_page_win32.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <new>

#include "core/alloc.h"

namespace marvek {
namespace {
// Code page 936 by number: Marvek shows GBK bytes on every system, not the ANSI code page's.
constexpr UINT kCodePage = 936;
constexpr std::uint16_t kQuestionMark = '?';

// A lead byte without a trail byte after it forms no character. Windows' converter would turn
// it into '?' and take the next byte along (a line feed or a digit vanishes); the toolkit's,
// in the Linux build, shows U+FFFD and the next byte as itself. Marvek does the latter on both:
// the notice for such bytes says so, and every byte of a listing stays visible. Every whole
// character decodes alike in both converters.
constexpr wchar_t kReplacement = 0xFFFD;
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool IsSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool IsHighSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code page's bytes for every UTF-16 unit that is a character by itself: one byte in the
// low eight bits, or lead byte and trail byte as a 16-bit value (a lead byte is never below
// 0x81). Taken once from the platform's converter, one character at a time. No best-fit
// mappings: a best fit would silently turn a character into another (∞ into 8, é into e), and
// the bytes shown must be those of the character itself. Where the converter has no bytes for
// the character, or gives nothing, a question mark stands. Surrogates are no characters by
// themselves and stay '?'.
struct EncodeTable {
    std::uint16_t bytes[0x10000];

    EncodeTable() {
        char out[8];
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            bytes[c] = kQuestionMark;
            const wchar_t unit = static_cast<wchar_t>(c);
            if (IsSurrogate(unit)) continue;
            BOOL usedDefault = FALSE;
            const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, out,
                                              sizeof out, nullptr, &usedDefault);
            if (usedDefault) continue;
            if (n == 1) bytes[c] = static_cast<unsigned char>(out[0]);
            if (n == 2) bytes[c] = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                              static_cast<unsigned char>(out[1]));
        }
    }
};

const EncodeTable& Encodings() {
    static const EncodeTable table;
    return table;
}

// Walks the text as the code page sees it: calls put with the bytes of each character, up to
// the first U+0000 (a Text ends at its zero byte). A surrogate pair (a character beyond the
// code page's plane) and a lone surrogate each give one '?'.
template <typename Put>
void ForEachCharacter(std::wstring_view text, const EncodeTable& table, Put&& put) {
    const wchar_t* p = text.data();
    const wchar_t* const end = p + text.size();
    while (p < end) {
        const wchar_t u = *p++;
        if (IsSurrogate(u)) {
            if (IsHighSurrogate(u) && p < end && IsLowSurrogate(*p)) ++p;
            put(kQuestionMark);
            continue;
        }
        const std::uint16_t b = table.bytes[u];
        if (b == 0) return;
        put(b);
    }
}

}  // namespace

std::wstring TextToWide(const Text& text) {
    if (text.empty()) return std::wstring();
    const std::string_view bytes = text.view();
    // Each byte gives at most one unit: one buffer at the text's size, cut to the result.
    std::wstring s(bytes.size(), L'\0');
    std::size_t units = 0;
    // A run of whole characters, through the platform's converter. A Text holds at most
    // 2^31 - 1 bytes, which is what the converter takes.
    static_assert(kMaxTextBytes <= std::numeric_limits<int>::max());
    const auto decode = [&](std::size_t from, std::size_t to) {
        if (from == to) return;
        const int n = static_cast<int>(to - from);
        const int got = MultiByteToWideChar(kCodePage, 0, bytes.data() + from, n, s.data() + units, n);
        if (got == 0) throw std::bad_alloc();  // the code page is always there: only memory fails
        units += static_cast<std::size_t>(got);
    };
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t start = 0, i = 0;
    while (i < bytes.size()) {
        if (!IsLeadByte(at(i))) {
            ++i;
        } else if (i + 1 < bytes.size() && IsTrailByte(at(i + 1))) {
            i += 2;
        } else {
            decode(start, i);
            s[units++] = kReplacement;
            start = ++i;
        }
    }
    decode(start, bytes.size());
    s.resize(units);
    return s;
}

Text WideToText(std::wstring_view text) {
    if (text.empty()) return Text();
    const EncodeTable& table = Encodings();
    // Counted first, so the Text is made at its final size.
    std::uint64_t n = 0;
    ForEachCharacter(text, table, [&n](std::uint16_t b) { n += b > 0xFF ? 2 : 1; });
    Text result = Text::Uninitialized(n);
    char* out = result.MutableData();
    ForEachCharacter(text, table, [&out](std::uint16_t b) {
        if (b > 0xFF) *out++ = static_cast<char>(b >> 8);
        *out++ = static_cast<char>(b & 0xFF);
    });
    return result;
}

Text Utf8ToText(std::string_view utf8) {
    if (utf8.empty()) return Text();
    const int n = static_cast<int>(utf8.size());
    std::wstring wide(utf8.size(), L'\0');
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, wide.data(), n);
    wide.resize(static_cast<std::size_t>(units));
    return WideToText(wide);
}

}  // namespace marvek

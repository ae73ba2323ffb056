#include "win32/code_page_win32.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <new>

#include "core/alloc.h"
#include "window/code_page_table.h"

namespace marvek {
namespace {
// Code page 936 by number: Marvek shows GBK bytes on every system, not the ANSI code page's.
constexpr UINT kCodePage = 936;

// A lead byte without a trail byte after it forms no character. Windows' converter would turn
// it into '?' and take the next byte along (a line feed or a digit vanishes); the toolkit's,
// in the Linux build, shows U+FFFD and the next byte as itself. Marvek does the latter on both:
// the notice for such bytes says so, and every byte of a listing stays visible. Every whole
// character decodes alike in both converters.
constexpr wchar_t kReplacement = 0xFFFD;
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }


// Taken from the platform's converter, one character at a time. No best-fit mappings: a best
// fit would silently turn a character into another (∞ into 8, é into e), and the bytes shown
// must be those of the character itself; where the converter has only its default character, a
// question mark stands.
const CodePageTable& Encodings() {
    static const CodePageTable table([](char16_t unit, char* out) {
        const wchar_t wide = static_cast<wchar_t>(unit);
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, out, 8, nullptr, &usedDefault);
        return usedDefault ? 0 : n;
    });
    return table;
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
    // wchar_t is a UTF-16 unit on Windows.
    return Encodings().encode(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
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

#include "win32/code_page_win32.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <new>

#include "core/alloc.h"
#include "window/code_page_decoding.h"
#include "window/code_page_table.h"

namespace marvek {
namespace {
// Code page 936 by number: Marvek shows GBK bytes on every system, not the ANSI code page's.
constexpr UINT kCodePage = 936;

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

std::u16string DecodeText(const Text& text) {
    return DecodeCodePage936(text.view(), [](std::string_view run, std::u16string& out) {
        wchar_t wide[kMaxDecodeRun];
        const int n = static_cast<int>(run.size());
        const int got = MultiByteToWideChar(kCodePage, 0, run.data(), n, wide, n);
        if (got == 0) throw std::bad_alloc();  // the code page is always there: only memory fails
        out.append(reinterpret_cast<const char16_t*>(wide), static_cast<std::size_t>(got));
    });
}

std::wstring TextToWide(const Text& text) {
    const std::u16string s = DecodeText(text);
    return std::wstring(s.begin(), s.end());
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

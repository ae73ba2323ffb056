// Texts in code page 936 and the platform's UTF-16 strings, converted by Windows itself
// (WideCharToMultiByte / MultiByteToWideChar at code page 936, whatever the system's ANSI code
// page is). Same rules as the Qt front end's boundary (ui/code_page.h), so that both give the
// same bytes and the same text.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"

namespace marvek {

// Bytes that form no character: a lead byte (81-FE) without a trail byte after it becomes
// U+FFFD, and the byte after it is read on its own.
std::u16string DecodeText(const Text& text);
std::wstring TextToWide(const Text& text);
// A character that the code page lacks becomes a question mark, one per character; none is
// dropped. The text ends at its first U+0000.
Text WideToText(std::wstring_view text);
// For the program's own fixed texts, written in UTF-8 in the source.
Text Utf8ToText(std::string_view utf8);

}  // namespace marvek

#include "window/code_page.h"

namespace marvek {

// The window's logic's code page on Windows: the conversions above.
class CodePageWin32 : public CodePage {
public:
    Text encode(std::u16string_view text) const override {
        return WideToText(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
    }
    std::u16string decode(const Text& text) const override { return DecodeText(text); }
};

}  // namespace marvek

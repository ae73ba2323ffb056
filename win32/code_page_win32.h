// The code pages and the platform's UTF-16 strings, converted by Windows itself
// (WideCharToMultiByte / MultiByteToWideChar by the code page's number, whatever the system's
// ANSI code page is). Same rules as the Qt front end's boundary (qt/code_page.h), so that both
// give the same bytes and the same text. The functions convert the program's own fixed texts,
// which are code page 936 texts.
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

// The window's logic's code pages on Windows.
class CodePageWin32 : public CodePage {
public:
    const CodePageTable& table(CodePageId id) const override;
};

}  // namespace marvek

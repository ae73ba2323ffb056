// The code pages between a front end's UTF-16 text and the core's Text. Each platform brings
// its own converter; the window's logic only asks through this.
#pragma once

#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/text.h"
#include "editing/box_text.h"
#include "window/code_page_table.h"

namespace marvek {

class CodePage {
public:
    virtual ~CodePage() = default;
    // The converter of a code page, made when first asked for (CodePageTables).
    virtual const CodePageTable& table(CodePageId id) const = 0;

    // A character that the code page lacks becomes a question mark, one per character (a
    // surrogate pair is one); none is dropped. The text ends at its first U+0000.
    Text encode(CodePageId id, std::u16string_view text) const { return table(id).encode(text); }
    // A lead byte without a trail byte after it becomes U+FFFD, and the byte after it stands
    // for itself, on every platform.
    WideText decode(CodePageId id, const Text& text) const { return table(id).decode(text.view()); }

    // The program's own fixed texts (its caption, its banner, its messages) are code page 936
    // texts whichever code page the conversions use: several of their characters exist in no
    // other.
    static constexpr CodePageId kOwnTexts = CodePageId::k936;
    Text encodeOwn(std::u16string_view text) const { return encode(kOwnTexts, text); }
    WideText decodeOwn(const Text& text) const { return decode(kOwnTexts, text); }
};

// The bytes of a box's text in the code page, up to a U+0000 as the encoding ends there too: a
// compact text's bytes are its own.
Text EncodeBoxText(const CodePage& codePage, CodePageId id, TextRef text);

// For the program's own fixed texts, written in UTF-8 in the source.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace marvek

// The code page between a front end's UTF-16 text and the core's Text. Each platform brings
// its own converter; the window's logic only asks through this.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"

namespace marvek {

class CodePage {
public:
    virtual ~CodePage() = default;
    // A character that the code page lacks becomes a question mark, one per character (a
    // surrogate pair is one); none is dropped. The text ends at its first U+0000.
    virtual Text encode(std::u16string_view text) const = 0;
    // A lead byte without a trail byte after it becomes U+FFFD, and the byte after it stands
    // for itself, on every platform (see code_page_decoding.h).
    virtual std::u16string decode(const Text& text) const = 0;
};

// For the program's own fixed texts, written in UTF-8 in the source.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace marvek

/*
 * Turns a box's text into a code page's bytes, passing a compact text's bytes through unchanged,
 * and decodes the program's UTF-8 fixed texts to UTF-16.
 */
#include "window/code_page.h"

namespace marvek {

Text EncodeBoxText(const CodePage& codePage, CodePageId id, TextRef text) {
    if (text.isCompact()) return Text(text.bytes());
    return codePage.encode(id, text.units());
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    // The source's own texts are well-formed; a stray byte becomes U+FFFD all the same.
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte; a continuation byte or 0xF8 and above
        // gives 0.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A truncated sequence yields one U+FFFD and resumes at the next byte.
        if (n == 0 || i + n > utf8.size()) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Beyond U+FFFF, a surrogate pair: U+1F600 gives D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += n;
    }
    return out;
}

}  // namespace marvek

#include "window/code_page_table.h"

#include <cstring>

#include "editing/utf16.h"

namespace marvek {
namespace {

constexpr std::uint16_t kQuestionMark = '?';

// Whether four UTF-16 units, read as one 64-bit word, are all ASCII characters other than
// U+0000: each lane below 0x80, and each lane plus 0x7F reaching 0x80.
bool FourAscii(const char16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v & 0xFF80FF80FF80FF80u) == 0 && ((v + 0x007F007F007F007Fu) & 0x0080008000800080u) == 0x0080008000800080u;
}

// Walks the text as the code page sees it: calls put with the bytes of each character, up to
// the first U+0000 (a Text ends at its zero byte), and putAscii for four ASCII characters in a
// row, which are their own bytes.
template <typename Put, typename PutAscii>
void ForEachCharacter(std::u16string_view text, const std::uint16_t* bytes, Put&& put, PutAscii&& putAscii) {
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end) {
        if (end - p >= 4 && FourAscii(p)) {
            putAscii(p);
            p += 4;
            continue;
        }
        const char16_t u = *p++;
        if (IsSurrogate(u)) {
            if (IsHighSurrogate(u) && p < end && IsLowSurrogate(*p)) ++p;
            put(kQuestionMark);
            continue;
        }
        const std::uint16_t b = bytes[u];
        if (b == 0) return;
        put(b);
    }
}

}  // namespace

CodePageTable::CodePageTable(const EncodeUnit& encodeUnit) : bytes_(new std::uint16_t[0x10000]) {
    char out[8];
    for (char32_t c = 0; c < 0x10000; ++c) {
        bytes_[c] = kQuestionMark;
        const char16_t unit = static_cast<char16_t>(c);
        if (IsSurrogate(unit)) continue;
        const int n = encodeUnit(unit, out);
        if (n == 1) bytes_[c] = static_cast<unsigned char>(out[0]);
        if (n == 2) bytes_[c] = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                           static_cast<unsigned char>(out[1]));
    }
}

Text CodePageTable::encode(std::u16string_view text) const {
    if (text.empty()) return Text();
    // Counted first, so the Text is made at its final size.
    std::uint64_t n = 0;
    ForEachCharacter(
        text, bytes_.get(), [&n](std::uint16_t b) { n += b > 0xFF ? 2 : 1; }, [&n](const char16_t*) { n += 4; });
    Text result = Text::Uninitialized(n);
    char* out = result.MutableData();
    ForEachCharacter(
        text, bytes_.get(),
        [&out](std::uint16_t b) {
            if (b > 0xFF) *out++ = static_cast<char>(b >> 8);
            *out++ = static_cast<char>(b & 0xFF);
        },
        [&out](const char16_t* four) {
            for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(four[i]);
        });
    return result;
}

}  // namespace marvek

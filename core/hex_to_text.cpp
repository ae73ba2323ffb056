#include "core/hex_to_text.h"

#include "core/text_to_hex.h"

#include <string>

namespace marvek {

std::vector<Text> SplitAtSpaces(const Text& text) {
    std::vector<Text> pieces;
    const std::string_view v = text.view();
    std::size_t start = 0, i = 0;
    while (i < v.size()) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c == 0x20) {
            pieces.emplace_back(v.substr(start, i - start));
            start = ++i;
        } else if (c >= 0x80) {
            if (i + 1 >= v.size()) break;
            i += 2;
        } else {
            ++i;
        }
    }
    if (start < v.size()) pieces.emplace_back(v.substr(start));
    return pieces;
}

Text UpperCaseAscii(const Text& text) {
    std::string s(text.view());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (i + 1 >= s.size()) break;
            ++i;
        } else if (c >= 'a' && c <= 'z') {
            s[i] = static_cast<char>(c - 0x20);
        }
    }
    return Text(s);
}

std::int32_t DigitValue(std::int32_t code) { return (code >= 65 && code <= 70) ? code - 65 + 10 : code - 48; }

std::uint8_t PieceToByte(const Text& piece) {
    const Text up = UpperCaseAscii(piece);
    const std::int32_t v = 16 * DigitValue(ByteCodeAt(up, 1)) + DigitValue(ByteCodeAt(up, 2));
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF);
}

Text HexToText(const Text& listing) {
    std::string out;
    for (const Text& piece : SplitAtSpaces(listing)) out.push_back(static_cast<char>(PieceToByte(piece)));
    return Text(out);
}

}  // namespace marvek

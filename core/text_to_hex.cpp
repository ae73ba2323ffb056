#include "core/text_to_hex.h"

#include <string>

namespace marvek {

Text TextToHex(const Text& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string_view in = text.view();
    Text out = Text::Uninitialized(in.size() * 3);
    char* o = out.MutableData();
    for (unsigned char c : in) {
        *o++ = kDigits[c >> 4];
        *o++ = kDigits[c & 15];
        *o++ = ' ';
    }
    return out;
}

std::int32_t ByteCodeAt(const Text& text, std::int32_t position) {
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
    return static_cast<std::int8_t>(text.view()[position - 1]);
}

Text HexDigits(std::int32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto u = static_cast<std::uint32_t>(value);
    char buf[8];
    int i = 8;
    do {
        buf[--i] = kDigits[u & 15];
        u >>= 4;
    } while (u != 0);
    return Text(std::string_view(buf + i, 8 - i));
}

Text RightBytes(const Text& text, std::int32_t count) {
    if (count <= 0) return Text();
    const std::string_view v = text.view();
    const std::size_t n = static_cast<std::size_t>(count) < v.size() ? static_cast<std::size_t>(count) : v.size();
    return Text(v.substr(v.size() - n));
}

Text JoinTexts(std::initializer_list<Text> parts) {
    std::string joined;
    for (const Text& p : parts) joined += p.view();
    return Text(joined);
}

}  // namespace marvek

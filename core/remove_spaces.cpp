#include "core/remove_spaces.h"

namespace marvek {

Text RemoveSpaces(const Text& text) {
    const std::string_view v = text.view();
    Text out = Text::Uninitialized(v.size());
    char* o = out.MutableData();
    std::size_t i = 0;
    while (i < v.size()) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c < 0x80) {
            if (c != 0x20) *o++ = v[i];
            ++i;
        } else {
            if (i + 1 >= v.size()) break;
            if (!(c == 0xA1 && static_cast<unsigned char>(v[i + 1]) == 0xA1)) {
                *o++ = v[i];
                *o++ = v[i + 1];
            }
            i += 2;
        }
    }
    out.Shrink(static_cast<std::size_t>(o - out.MutableData()));
    return out;
}

}  // namespace marvek

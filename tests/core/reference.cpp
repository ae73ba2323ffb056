#include "reference.h"

#include <string>

#include "core/bytes.h"
#include "core/hex_to_text.h"
#include "core/text_to_hex.h"

namespace marvek::reference {

// TextToHex, step by step.
Text TextToHex(const Text& text) {
    const auto n = static_cast<std::int32_t>(text.size());  // 1. the length, once
    std::string listing;                                    // 2. an empty listing
    for (std::int32_t i = 1; i <= n; ++i) {                 // 3. each position in order
        const std::int32_t c = ByteCodeAt(text, i);         // 3.1
        const Text h = HexDigits(c);                        // 3.2
        const Text p = RightBytes(JoinTexts({Text("00"), h}), 2);  // 3.3
        const Text piece = JoinTexts({p, Text(" ")});       // 3.4
        listing += piece.view();                            // added to the end of the listing
    }
    return Text(listing);
}

// HexToText, step by step. The result Bytes grows by JoinBytes one byte at a
// time; every 64 bytes it is moved to the end of a string, which only keeps the run linear.
Text HexToText(const Text& listing) {
    const std::vector<Text> pieces = SplitAtSpaces(listing);  // 1.
    std::string done;
    Bytes result;                                              // 2. the empty Bytes
    for (std::size_t k = 0; k < pieces.size(); ++k) {          // 3. each piece, first to last
        result = JoinBytes({result, Bytes::OfByte(PieceToByte(pieces[k]))});
        if (result.size() == 64) {
            done += result.view();
            result = Bytes();
        }
    }
    result = JoinBytes({result, Bytes::OfByte(0)});            // 4. always one zero byte
    done += result.view();
    return BytesToText(Bytes(done));                           // 5.
}

// RemoveSpaces, step by step.
Text RemoveSpaces(const Text& text) {
    const auto n = static_cast<std::int32_t>(text.size());
    std::string result;  // 1.
    std::int32_t i = 1;
    while (i <= n) {  // 2. until the end of the text
        const std::int32_t c = ByteCodeAt(text, i);
        if (c >= 0) {  // 2.1 below 0x80
            if (c != 0x20) result += static_cast<char>(c);
            i += 1;
        } else if (i == n) {  // 2.2 the last byte: not appended
            break;
        } else {  // 2.3 two bytes: dropped if both are A1 (code -95)
            const std::int32_t c2 = ByteCodeAt(text, i + 1);
            if (!(c == -95 && c2 == -95)) {
                result += static_cast<char>(c);
                result += static_cast<char>(c2);
            }
            i += 2;
        }
    }
    return Text(result);  // 3.
}

}  // namespace marvek::reference

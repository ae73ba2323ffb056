// Encoding to code page 936 by a table of every unit of the first plane, taken once from a
// platform's converter: both front ends walk a text by the same rules, and only the converter
// that fills the table is their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/text.h"

namespace marvek {

class CodePageTable {
public:
    // The converter's bytes for one unit that is a character by itself, written to out (room
    // for 8); their count, or 0 where the converter has none or only a substitute.
    using EncodeUnit = std::function<int(char16_t unit, char* out)>;

    explicit CodePageTable(const EncodeUnit& encodeUnit);

    // A character that the code page lacks becomes a question mark, one per character: where
    // the converter gives nothing (it drops characters it deems ignorable, zero-width space,
    // soft hyphen, byte-order mark, variation selectors, without a trace, and looking for such
    // invisible characters is a main reason to look at a text's bytes), for a surrogate pair (a
    // character beyond the code page's plane) and for a lone surrogate. The text ends at its
    // first U+0000.
    Text encode(std::u16string_view text) const;

private:
    // One byte in the low eight bits, or lead byte and trail byte as a 16-bit value (a lead
    // byte is never below 0x81); 0 only for U+0000.
    std::unique_ptr<std::uint16_t[]> bytes_;
};

}  // namespace marvek

// The encodings Marvek converts with its own code instead of a platform's: UTF-8, GB18030
// as GB 18030-2022 maps it (window/gb18030_tables.inc), and the single-byte code pages 1252
// and 28591. Both front ends give the same bytes by
// construction, where platforms' GB18030 converters follow different editions of the standard.
//
// Both encoders take a box's text: it ends at its first U+0000; a surrogate pair is one
// character, a lone surrogate becomes "?" (3F), and every other character has bytes. Both
// decoders show every ill-formed byte: each maximal subpart (the longest start of a well-formed
// sequence, or a single byte) becomes one U+FFFD, and decoding goes on after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/text.h"
#include "window/code_page_table.h"

namespace marvek {

class Utf8Converter final : public CodePageTable {
public:
    Utf8Converter() : CodePageTable(CodePageId::k65001) {}
    Text encode(std::u16string_view text) const override;
    WideText decode(std::string_view bytes) const override;
};

class Gb18030Converter final : public CodePageTable {
public:
    // Builds the encoding table from the generated one, a few milliseconds.
    Gb18030Converter();
    Text encode(std::u16string_view text) const override;
    WideText decode(std::string_view bytes) const override;

private:
    // Each code unit of the first plane as its bytes, the first in the highest byte used: below
    // 0x100 one byte, below 0x10000 two, else four (a lead byte is never below 0x81). 0 for U+0000.
    std::unique_ptr<std::uint32_t[]> bytes_;
    // The character of each four-byte code of the first plane, by its pointer.
    std::unique_ptr<char16_t[]> fourByte_;
};

// A code page of one byte a character: 1252 (Western European) as Windows converts it
// (window/single_byte_tables.inc), or 28591 (ISO-8859-1), where byte n is U+00nn. Every byte
// is a character; a character the code page lacks is "?", never a look-alike.
class SingleByteConverter final : public CodePageTable {
public:
    // 1252 or 28591.
    explicit SingleByteConverter(CodePageId id);
    Text encode(std::u16string_view text) const override;
    WideText decode(std::string_view bytes) const override;

private:
    char16_t high_[128];
    // The byte of each character of the first plane, 0 for none but U+0000.
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// The project's own converter of a code page, or none where a platform's converter fills the
// code page's tables.
std::unique_ptr<CodePageTable> MakeOwnConverter(CodePageId id);

}  // namespace marvek

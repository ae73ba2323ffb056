// One code page in both directions. A double-byte code page goes by tables taken once from a
// platform's converter: both front ends walk texts and bytes by the same rules, and only the
// converter that fills the tables is their own. A table costs 128 KiB for encoding and 64 KiB
// for decoding, and is made when the code page is first used. GB18030 and UTF-8 go by the
// project's own converters (window/own_converters.h), the same on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/text.h"

namespace marvek {

// The project's own converter of a code page, behind a table.
class OwnConversion {
public:
    virtual ~OwnConversion() = default;
    virtual Text encode(std::u16string_view text) const = 0;
    virtual std::u16string decode(std::string_view bytes) const = 0;
};

class CodePageTable {
public:
    // The converter's bytes for one unit that is a character by itself, written to out (room
    // for 8); their count, or 0 where the converter has none.
    using EncodeUnit = std::function<int(char16_t unit, char* out)>;
    // The converter's text for the bytes of one character (one byte, or a lead and a trail
    // byte), appended to out.
    using DecodeBytes = std::function<void(std::string_view bytes, std::u16string& out)>;

    // Where converters part from Windows' (on single bytes above 7F, on pairs the code page
    // assigns no character, on control codes some swap), Windows' rules hold on every
    // platform: ASCII is itself, the single bytes are those core/code_pages.h lists, an
    // unassigned pair shows the code page's stand-in.
    CodePageTable(CodePageId id, const EncodeUnit& encodeUnit, const DecodeBytes& decodeBytes);
    // GB18030 or UTF-8, by the project's own converter.
    explicit CodePageTable(CodePageId id);
    ~CodePageTable();

    CodePageId id() const { return classes_->info().id; }

    // A character that the code page lacks becomes a question mark, one per character: where
    // the converter gives nothing (it drops characters it deems ignorable, zero-width space,
    // soft hyphen, byte-order mark, variation selectors, without a trace, and looking for such
    // invisible characters is a main reason to look at a text's bytes), where it gives bytes
    // that do not decode to the character again (a substitute of its own, or a best fit), for
    // a surrogate pair (a character beyond the code page's plane) and for a lone surrogate.
    // The text ends at its first U+0000.
    Text encode(std::u16string_view text) const;

    // Every byte stays visible: a lead byte without a trail byte after it becomes U+FFFD, and
    // the byte after it stands for itself. A pair of lead and trail byte is one character
    // (where the code page assigns none, what Windows shows for it, '?' or '・'). The result
    // has room to grow beyond it, so that an edit box can take it over and the first keystroke
    // in it copies nothing.
    std::u16string decode(std::string_view bytes) const;

private:
    const ByteClasses* classes_;
    std::unique_ptr<const OwnConversion> own_;
    // One byte in the low eight bits, or lead byte and trail byte as a 16-bit value (a lead
    // byte is never below 0x81); 0 only for U+0000.
    std::unique_ptr<std::uint16_t[]> bytes_;
    // The character of each lead byte with each byte after it, (lead - 0x80) * 256 + trail; only
    // the entries of trail bytes are read.
    std::unique_ptr<char16_t[]> pairs_;
};

// The tables of every code page a front end offers, each made on first use: the double-byte
// ones by make, from the platform's converter, the others by the project's own.
class CodePageTables {
public:
    using Make = std::function<std::unique_ptr<CodePageTable>(CodePageId)>;
    explicit CodePageTables(Make make) : make_(std::move(make)) {}

    const CodePageTable& operator[](CodePageId id) const;

private:
    Make make_;
    mutable std::unique_ptr<CodePageTable> tables_[kCodePages.size()];
};

}  // namespace marvek

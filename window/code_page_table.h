// One code page in both directions, behind one interface with an implementation per kind: the
// double-byte code pages by tables taken once from a platform's converter (PlatformTable), so
// that both front ends walk texts and bytes by the same rules and only the converter that fills
// the tables is their own; GB18030 and UTF-8 by the project's own converters
// (window/own_converters.h), the same on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/alloc.h"
#include "core/code_pages.h"
#include "core/text.h"

namespace marvek {

class CodePageTable {
public:
    virtual ~CodePageTable() = default;

    CodePageId id() const { return id_; }

    // A character that the code page lacks becomes a question mark, one per character (a
    // surrogate pair is one); none is dropped. The text ends at its first U+0000.
    virtual Text encode(std::u16string_view text) const = 0;

    // Every byte stays visible: bytes that are no character show as U+FFFD. The result has
    // room to grow beyond it, so that an edit box can take it over and the first keystroke in
    // it copies nothing.
    virtual WideText decode(std::string_view bytes) const = 0;

protected:
    explicit CodePageTable(CodePageId id) : id_(id) {}

private:
    CodePageId id_;
};

// A double-byte code page by tables from a platform's converter, made when the code page is
// first used: 128 KiB for encoding and 64 KiB for decoding.
class PlatformTable final : public CodePageTable {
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
    PlatformTable(CodePageId id, const EncodeUnit& encodeUnit, const DecodeBytes& decodeBytes);

    // A question mark also where the converter gives nothing (it drops characters it deems
    // ignorable, zero-width space, soft hyphen, byte-order mark, variation selectors, without
    // a trace, and looking for such invisible characters is a main reason to look at a text's
    // bytes), where it gives bytes that do not decode to the character again (a substitute of
    // its own, or a best fit), and for a character beyond the code page's plane.
    Text encode(std::u16string_view text) const override;

    // A lead byte without a trail byte after it becomes U+FFFD, and the byte after it stands
    // for itself. A pair of lead and trail byte is one character (where the code page assigns
    // none, what Windows shows for it, '?' or '・').
    WideText decode(std::string_view bytes) const override;

private:
    const ByteClasses& classes_;
    // One byte in the low eight bits, or lead byte and trail byte as a 16-bit value (a lead
    // byte is never below 0x81); 0 only for U+0000.
    std::unique_ptr<std::uint16_t[]> bytes_;
    // The character of each lead byte with each byte after it, (lead - 0x80) * 256 + trail; only
    // the entries of trail bytes are read.
    std::unique_ptr<char16_t[]> pairs_;
};

// The tables of every code page a front end offers, each made on first use: those the project
// converts itself by its own converters, the others by make, from the platform's converter.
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

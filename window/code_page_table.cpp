#include "window/code_page_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/ascii.h"
#include "editing/utf16.h"
#include "window/own_converters.h"
#include "window/unit_sink.h"

namespace marvek {
namespace {

constexpr std::uint16_t kQuestionMark = '?';

}  // namespace

PlatformTable::PlatformTable(CodePageId id, const EncodeUnit& encodeUnit, const DecodeBytes& decodeBytes)
    : CodePageTable(id), classes_(ClassesOf(id)), bytes_(new std::uint16_t[0x10000]), pairs_(new char16_t[0x80 * 0x100]()) {
    const ByteClasses& classes = classes_;
    // Decoding first: the bytes of a character must decode to it again. The converters agree
    // on pairs the code page assigns; for the rest Windows' rules hold on every platform: a
    // pair without a character shows the code page's stand-in for one, and the single bytes
    // above 7F (where converters part most: some have no character for them, some swap control
    // codes) are the characters core/code_pages.h lists.
    std::u16string units;
    const char16_t unassigned = classes.info().unassigned;
    const auto decodeOne = [&](std::string_view bytes) -> char16_t {
        units.clear();
        decodeBytes(bytes, units);
        return units.size() == 1 && units[0] != kReplacement ? units[0] : unassigned;
    };
    for (int b = 0x80; b < 0x100; ++b) {
        if (!classes.isLead(static_cast<std::uint8_t>(b))) continue;
        for (int t = 0x40; t < 0x100; ++t) {
            if (!classes.isTrail(static_cast<std::uint8_t>(t))) continue;
            const char two[] = {static_cast<char>(b), static_cast<char>(t)};
            pairs_[(b - 0x80) * 0x100 + t] = decodeOne(std::string_view(two, 2));
        }
    }
    const auto decoded = [&](std::uint16_t b) -> char16_t {
        if (b < 0x80) return static_cast<char16_t>(b);
        if (b < 0x100) return classes.isLead(static_cast<std::uint8_t>(b)) ? 0 : classes.single(static_cast<std::uint8_t>(b));
        const auto lead = static_cast<std::uint8_t>(b >> 8), trail = static_cast<std::uint8_t>(b);
        return classes.isLead(lead) && classes.isTrail(trail) ? pairs_[(lead - 0x80) * 0x100 + trail] : 0;
    };
    char out[8];
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char16_t unit = static_cast<char16_t>(c);
        std::uint16_t b = kQuestionMark;
        if (c < 0x80) {
            b = static_cast<std::uint16_t>(c);  // ASCII is itself in every code page offered
        } else if (classes.isSingleUnit(unit)) {
            for (int k = 0x80; k < 0x100; ++k)
                if (decoded(static_cast<std::uint16_t>(k)) == unit) b = static_cast<std::uint16_t>(k);
        } else if (!IsSurrogate(unit)) {
            const int n = encodeUnit(unit, out);
            if (n == 1) b = static_cast<unsigned char>(out[0]);
            if (n == 2) b = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
            // A substitute or a best fit: bytes that stand for another character.
            if (decoded(b) != unit) b = kQuestionMark;
        }
        bytes_[c] = b;
    }
}

Text PlatformTable::encode(std::u16string_view text) const {
    if (text.empty()) return Text();
    // A character beyond the first plane is none of the code page's.
    const std::uint16_t* const table = bytes_.get();
    const auto bytesOf = [table](char32_t c) -> std::uint16_t { return c < 0x10000 ? table[c] : kQuestionMark; };
    // One byte a unit at most, two for one above 7F: the Text is made once, written in one
    // pass and trimmed, which a character of one byte above 7F leaves to do.
    std::uint64_t bound = text.size() + CountAbove0x7F(text.data(), text.size());
    // Where the bound is beyond what a Text may hold, the exact size decides.
    if (bound > kMaxTextBytes) {
        bound = 0;
        ForEachCharacter(
            text, [&bound](const char16_t*) { bound += 4; },
            [&bound, &bytesOf](char32_t c) { bound += bytesOf(c) > 0xFF ? 2 : 1; });
    }
    Text result = Text::Uninitialized(bound);
    char* const begin = result.MutableData();
    char* out = begin;
    ForEachCharacter(
        text,
        [&out](const char16_t* four) {
            for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(four[i]);
        },
        [&out, &bytesOf](char32_t c) {
            const std::uint16_t b = bytesOf(c);
            if (b > 0xFF) *out++ = static_cast<char>(b >> 8);
            *out++ = static_cast<char>(b & 0xFF);
        });
    result.Shrink(static_cast<std::size_t>(out - begin));
    return result;
}

WideText PlatformTable::decode(std::string_view bytes) const {
    if (bytes.empty()) return WideText();
    return DecodeBy(bytes, [this](const unsigned char* b, std::size_t left, UnitSink& out) -> std::size_t {
        if (!classes_.isLead(b[0])) {
            out.put(classes_.single(b[0]));
            return 1;
        }
        if (left > 1 && classes_.isTrail(b[1])) {
            out.put(pairs_[(b[0] - 0x80) * 0x100 + b[1]]);
            return 2;
        }
        out.put(kReplacement);
        return 1;
    });
}

const CodePageTable& CodePageTables::operator[](CodePageId id) const {
    std::size_t k = 0;
    while (k + 1 < kCodePages.size() && kCodePages[k].id != id) ++k;
    if (!tables_[k]) {
        tables_[k] = MakeOwnConverter(kCodePages[k].id);
        if (!tables_[k]) tables_[k] = make_(kCodePages[k].id);
    }
    return *tables_[k];
}

}  // namespace marvek

/*
 * Converts between UTF-16 text and the bytes of UTF-8, GB18030 and two single-byte code pages,
 * using tables built here. Each encoder goes through EncodeCounted, which walks the text twice
 * with the same per-character step: first into a counting ByteSink to size the Text, then into a
 * writing one. Each decoder gives DecodeBy a step that starts at a non-ASCII byte, puts its units
 * and returns how many bytes it took.
 */
#include "window/own_converters.h"

#include <cstring>
#include <iterator>

#include "core/ascii.h"
#include "core/code_pages.h"
#include "editing/utf16.h"
#include "window/unit_sink.h"

namespace marvek {
namespace {

#include "window/gb18030_tables.inc"
#include "window/single_byte_tables.inc"

// Where an encoder's bytes go: counted first, so that the Text is made at its final size, then
// written.
template <bool kWrite>
class ByteSink {
public:
    // The writing sink needs out to point at room for every byte the counting pass found; the
    // counting sink keeps it null and never touches it.
    explicit ByteSink(char* out = nullptr) : out_(out) {}
    void put(std::uint32_t b) {
        if constexpr (kWrite) *out_++ = static_cast<char>(b);
        else ++count_;
    }
    void ascii(const char16_t* four) {
        if constexpr (kWrite) {
            for (int i = 0; i < 4; ++i) *out_++ = static_cast<char>(four[i]);
        } else {
            count_ += 4;
        }
    }
    std::uint64_t count() const { return count_; }

private:
    char* out_;
    std::uint64_t count_ = 0;
};

// Encodes text by put(out, c) for each character but the runs of ASCII, which go through as
// they are: once to count, once to write.
template <typename Put>
Text EncodeCounted(std::u16string_view text, Put&& put) {
    // Both passes must run the same steps over the same text, or the writer would stop short of,
    // or run past, the size the counter found.
    const auto encode = [text, &put](auto& out) {
        ForEachCharacter(
            text, [&out](const char16_t* four) { out.ascii(four); }, [&out, &put](char32_t c) { put(out, c); });
    };
    ByteSink<false> counter;
    encode(counter);
    Text result = Text::Uninitialized(counter.count());
    ByteSink<true> writer(result.MutableData());
    encode(writer);
    return result;
}

}  // namespace

Text Utf8Converter::encode(std::u16string_view text) const {
    return EncodeCounted(text, [](auto& out, char32_t c) {
        // These are the usual UTF-8 lengths by range: U+4E2D is at least 0x800 and below 0x10000,
        // so it becomes E4 B8 AD.
        if (c < 0x80) {
            out.put(c);
        } else if (c < 0x800) {
            out.put(0xC0 | c >> 6);
            out.put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out.put(0xE0 | c >> 12);
            out.put(0x80 | (c >> 6 & 0x3F));
            out.put(0x80 | (c & 0x3F));
        } else {
            out.put(0xF0 | c >> 18);
            out.put(0x80 | (c >> 12 & 0x3F));
            out.put(0x80 | (c >> 6 & 0x3F));
            out.put(0x80 | (c & 0x3F));
        }
    });
}

WideText Utf8Converter::decode(std::string_view bytes) const {
    return DecodeBy(bytes, [](const unsigned char* b, std::size_t left, UnitSink& out) -> std::size_t {
        // Where the sequence ends, and whether it is one, by the rule everything that steps
        // through UTF-8 follows.
        const DecodedCharacter c = CharacterAt<Stepping::kUtf8>(b, left);
        if (c.unshown) {
            out.put(kReplacement);
        } else {
            // The lead byte keeps only its payload bits, since 0x7F >> 2 is 0x1F for two bytes,
            // 0x0F for three and 0x07 for four, and each continuation byte adds six bits: E4 B8 AD
            // gives 0x04, then 0x138, then 0x4E2D.
            char32_t code = b[0] & (0x7F >> c.bytes);
            for (std::size_t k = 1; k < c.bytes; ++k) code = code << 6 | (b[k] & 0x3F);
            out.put(code);
        }
        return c.bytes;
    });
}

Gb18030Converter::Gb18030Converter()
    : CodePageTable(CodePageId::k54936), bytes_(new std::uint32_t[0x10000]), fourByte_(new char16_t[kGb18030BmpFourByteCodes]) {
    for (std::uint32_t c = 0; c < 0x80; ++c) bytes_[c] = c;
    // Never read: the encoder takes surrogates apart before it looks here.
    for (std::uint32_t c = 0xD800; c < 0xE000; ++c) bytes_[c] = '?';
    for (std::uint32_t p = 0; p < std::size(kGb18030TwoByte); ++p) {
        // Two-byte pointers run 190 to a lead byte, from 0x81, and the trail byte skips 0x7F: t
        // from 0 to 0x3E gives 0x40 to 0x7E, and t from 0x3F up gives 0x80 up, so pointer 253 is
        // lead 0x82, t 63, bytes 82 80.
        const std::uint32_t lead = 0x81 + p / 190, t = p % 190;
        bytes_[kGb18030TwoByte[p]] = lead << 8 | (t + (t < 0x3F ? 0x40 : 0x41));
    }
    // The generated table holds every other character once, as the generator checks.
    constexpr std::size_t kRanges = std::size(kGb18030Ranges);
    for (std::size_t r = 0; r < kRanges; ++r) {
        const std::uint32_t first = kGb18030Ranges[r][0];
        // Each range runs up to the next range's first pointer, and the last up to the count of
        // four-byte codes in the first plane; its characters are consecutive from its second
        // column.
        const std::uint32_t end = r + 1 < kRanges ? kGb18030Ranges[r + 1][0] : kGb18030BmpFourByteCodes;
        for (std::uint32_t p = first; p < end; ++p) {
            const auto c = static_cast<char16_t>(kGb18030Ranges[r][1] + (p - first));
            fourByte_[p] = c;
            bytes_[c] = Gb18030FourBytes(p);
        }
    }
}

Text Gb18030Converter::encode(std::u16string_view text) const {
    const std::uint32_t* const table = bytes_.get();
    return EncodeCounted(text, [table](auto& out, char32_t c) {
        const std::uint32_t v =
            c < 0x10000 ? table[c] : Gb18030FourBytes(kGb18030SupplementaryPointer + (c - 0x10000));
        // The value's size picks how many bytes are written, highest first: above 0xFFFF four,
        // above 0xFF two, else one.
        if (v > 0xFFFF) {
            out.put(v >> 24);
            out.put(v >> 16 & 0xFF);
        }
        if (v > 0xFF) out.put(v >> 8 & 0xFF);
        out.put(v & 0xFF);
    });
}

WideText Gb18030Converter::decode(std::string_view bytes) const {
    const char16_t* const fourByte = fourByte_.get();
    return DecodeBy(bytes, [fourByte](const unsigned char* b, std::size_t left, UnitSink& out) -> std::size_t {
        const DecodedCharacter c = CharacterAt<Stepping::kGb18030>(b, left);
        if (c.unshown) {
            out.put(kReplacement);
        } else if (c.bytes == 2) {
            const unsigned char t = b[1];
            // This inverts the constructor's two-byte layout: bytes 82 80 give (0x82 - 0x81) * 190
            // + 0x80 - 0x41 = 253.
            out.put(kGb18030TwoByte[(b[0] - 0x81) * 190 + t - (t < 0x7F ? 0x40 : 0x41)]);
        } else {
            const std::uint32_t p = Gb18030Pointer(b);
            // Pointers below the first plane's four-byte count read the table; the rest undo the
            // encoder's supplementary offset.
            if (p < kGb18030BmpFourByteCodes) out.put(fourByte[p]);
            else out.put(char32_t{0x10000 + (p - kGb18030SupplementaryPointer)});
        }
        return c.bytes;
    });
}

std::unique_ptr<CodePageTable> MakeOwnConverter(CodePageId id) {
    switch (SteppingOf(id)) {
    case Stepping::kGb18030: return std::make_unique<Gb18030Converter>();
    case Stepping::kUtf8: return std::make_unique<Utf8Converter>();
    case Stepping::kSingleByte: return std::make_unique<SingleByteConverter>(id);
    case Stepping::kHighBit:
    case Stepping::kShiftJis: return nullptr;
    }
    return nullptr;
}

// bytes_ starts all zero, so a character that no loop writes has byte 0, which encode turns into
// '?'.
SingleByteConverter::SingleByteConverter(CodePageId id) : CodePageTable(id), bytes_(new std::uint8_t[0x10000]()) {
    for (int b = 0; b < 0x80; ++b) {
        // For 28591 the high half maps straight across, so byte 0xE9 is U+00E9; 1252 takes its
        // characters from the table.
        high_[b] = id == CodePageId::k1252 ? kWindows1252High[b] : static_cast<char16_t>(0x80 + b);
        bytes_[high_[b]] = static_cast<std::uint8_t>(0x80 + b);
    }
    for (int c = 0; c < 0x80; ++c) bytes_[c] = static_cast<std::uint8_t>(c);
}

Text SingleByteConverter::encode(std::u16string_view text) const {
    const std::uint8_t* const table = bytes_.get();
    return EncodeCounted(text, [table](auto& out, char32_t c) {
        const std::uint8_t b = c < 0x10000 ? table[c] : 0;
        // Zero means no byte, except for U+0000 itself, which keeps byte 0; a character above the
        // first plane also becomes '?'.
        out.put(b != 0 || c == 0 ? b : std::uint8_t{'?'});
    });
}

WideText SingleByteConverter::decode(std::string_view bytes) const {
    const char16_t* const high = high_;
    return DecodeBy(bytes, [high](const unsigned char* b, std::size_t, UnitSink& out) -> std::size_t {
        // DecodeBy passes only bytes of 0x80 and above here, so the index is 0 to 127, and each
        // such byte is one character.
        out.put(high[b[0] - 0x80]);
        return 1;
    });
}

}  // namespace marvek

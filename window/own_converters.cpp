#include "window/own_converters.h"

#include <cstring>
#include <iterator>

#include "core/alloc.h"
#include "core/ascii.h"
#include "core/code_pages.h"
#include "editing/utf16.h"

namespace marvek {
namespace {

#include "window/gb18030_tables.inc"
#include "window/single_byte_tables.inc"

constexpr char16_t kReplacement = u'\uFFFD';

// The four-byte codes beyond the first plane: U+10000 is pointer 189000 (90 30 81 30), and
// they run on linearly to U+10FFFF (E3 32 9A 35).
constexpr std::uint32_t kSupplementaryPointer = 189000;

// Where an encoder's bytes go: counted first, so that the Text is made at its final size, then
// written.
template <bool kWrite>
class ByteSink {
public:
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

template <typename Encode>
Text EncodeCounted(Encode&& encode) {
    ByteSink<false> counter;
    encode(counter);
    Text result = Text::Uninitialized(counter.count());
    ByteSink<true> writer(result.MutableData());
    encode(writer);
    return result;
}

// Collects a decoder's units in a small buffer that is appended to the string a block at a
// time: the string is written only by appending, and never grows past what it reserved, since
// no byte gives more than one unit.
class UnitSink {
public:
    explicit UnitSink(std::size_t n) {
        s_.reserve(n + n / 16 + 64);
        // Advised before it is written: fresh pages, touched one by one, cost more than the work.
        AdviseHugePages(s_.data(), s_.capacity() * sizeof(char16_t));
    }
    // Room for eight more units, the most one step of a decoder puts.
    void room() {
        if (used_ > std::size(buffer_) - 8) flush();
    }
    void put(char16_t u) { buffer_[used_++] = u; }
    void put(char32_t c) {
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    void putAscii8(const unsigned char* b) {
        for (int i = 0; i < 8; ++i) buffer_[used_ + i] = b[i];
        used_ += 8;
    }
    std::u16string finish() {
        flush();
        return std::move(s_);
    }

private:
    void flush() {
        s_.append(buffer_, used_);
        used_ = 0;
    }

    std::u16string s_;
    char16_t buffer_[4096];
    std::size_t used_ = 0;
};

// Widens the run of ASCII bytes that starts at b[i], eight at a time while all eight are;
// returns where the run ends.
std::size_t PutAscii(const unsigned char* b, std::size_t i, std::size_t n, UnitSink& out) {
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, b + i, sizeof v);
        if (v & 0x8080808080808080u) break;
        out.room();
        out.putAscii8(b + i);
    }
    // Fewer than eight are left of the run.
    out.room();
    while (i < n && b[i] < 0x80) out.put(static_cast<char16_t>(b[i++]));
    return i;
}

}  // namespace

Text Utf8Converter::encode(std::u16string_view text) const {
    return EncodeCounted([text](auto& out) {
        ForEachCharacter(
            text, [&out](const char16_t* four) { out.ascii(four); },
            [&out](char32_t c) {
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
    });
}

std::u16string Utf8Converter::decode(std::string_view bytes) const {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    UnitSink out(n);
    for (std::size_t i = 0; i < n;) {
        out.room();
        if (b[i] < 0x80) {
            i = PutAscii(b, i, n, out);
            continue;
        }
        // Where the sequence ends, and whether it is one, by the rule everything that steps
        // through UTF-8 follows.
        const DecodedCharacter c = CharacterAt<Stepping::kUtf8>(b + i, n - i);
        if (c.unshown) {
            out.put(kReplacement);
        } else {
            char32_t code = b[i] & (0x7F >> c.bytes);
            for (std::size_t k = 1; k < c.bytes; ++k) code = code << 6 | (b[i + k] & 0x3F);
            out.put(code);
        }
        i += c.bytes;
    }
    return out.finish();
}

Gb18030Converter::Gb18030Converter()
    : bytes_(new std::uint32_t[0x10000]), fourByte_(new char16_t[kGb18030BmpFourByteCodes]) {
    for (std::uint32_t c = 0; c < 0x80; ++c) bytes_[c] = c;
    // Never read: the encoder takes surrogates apart before it looks here.
    for (std::uint32_t c = 0xD800; c < 0xE000; ++c) bytes_[c] = '?';
    for (std::uint32_t p = 0; p < std::size(kGb18030TwoByte); ++p) {
        const std::uint32_t lead = 0x81 + p / 190, t = p % 190;
        bytes_[kGb18030TwoByte[p]] = lead << 8 | (t + (t < 0x3F ? 0x40 : 0x41));
    }
    // The generated table holds every other character once, as the generator checks.
    constexpr std::size_t kRanges = std::size(kGb18030Ranges);
    for (std::size_t r = 0; r < kRanges; ++r) {
        const std::uint32_t first = kGb18030Ranges[r][0];
        const std::uint32_t end = r + 1 < kRanges ? kGb18030Ranges[r + 1][0] : kGb18030BmpFourByteCodes;
        for (std::uint32_t p = first; p < end; ++p) {
            const auto c = static_cast<char16_t>(kGb18030Ranges[r][1] + (p - first));
            fourByte_[p] = c;
            bytes_[c] = (0x81 + p / 12600) << 24 | (0x30 + p / 1260 % 10) << 16 | (0x81 + p / 10 % 126) << 8 | (0x30 + p % 10);
        }
    }
}

Text Gb18030Converter::encode(std::u16string_view text) const {
    const std::uint32_t* const table = bytes_.get();
    return EncodeCounted([text, table](auto& out) {
        ForEachCharacter(
            text, [&out](const char16_t* four) { out.ascii(four); },
            [&out, table](char32_t c) {
                if (c < 0x10000) {
                    const std::uint32_t v = table[c];
                    if (v > 0xFFFF) {
                        out.put(v >> 24);
                        out.put(v >> 16 & 0xFF);
                    }
                    if (v > 0xFF) out.put(v >> 8 & 0xFF);
                    out.put(v & 0xFF);
                } else {
                    const std::uint32_t p = kSupplementaryPointer + (c - 0x10000);
                    out.put(0x81 + p / 12600);
                    out.put(0x30 + p / 1260 % 10);
                    out.put(0x81 + p / 10 % 126);
                    out.put(0x30 + p % 10);
                }
            });
    });
}

std::u16string Gb18030Converter::decode(std::string_view bytes) const {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    UnitSink out(n);
    for (std::size_t i = 0; i < n;) {
        out.room();
        const unsigned char c = b[i];
        if (c < 0x80) {
            i = PutAscii(b, i, n, out);
            continue;
        }
        const DecodedCharacter ch = CharacterAt<Stepping::kGb18030>(b + i, n - i);
        if (ch.unshown) {
            out.put(kReplacement);
        } else if (ch.bytes == 2) {
            const unsigned char t = b[i + 1];
            out.put(kGb18030TwoByte[(c - 0x81) * 190 + t - (t < 0x7F ? 0x40 : 0x41)]);
        } else {
            const std::uint32_t p = ((c - 0x81) * 10 + (b[i + 1] - 0x30)) * 1260 + (b[i + 2] - 0x81) * 10 + (b[i + 3] - 0x30);
            if (p < kGb18030BmpFourByteCodes) out.put(fourByte_[p]);
            else out.put(char32_t{0x10000 + (p - kSupplementaryPointer)});
        }
        i += ch.bytes;
    }
    return out.finish();
}

SingleByteConverter::SingleByteConverter(Kind kind) : bytes_(new std::uint8_t[0x10000]()) {
    for (int b = 0; b < 0x80; ++b) {
        high_[b] = kind == Kind::kWindows1252 ? kWindows1252High[b] : static_cast<char16_t>(0x80 + b);
        bytes_[high_[b]] = static_cast<std::uint8_t>(0x80 + b);
    }
    for (int c = 0; c < 0x80; ++c) bytes_[c] = static_cast<std::uint8_t>(c);
}

Text SingleByteConverter::encode(std::u16string_view text) const {
    const std::uint8_t* const table = bytes_.get();
    return EncodeCounted([text, table](auto& out) {
        ForEachCharacter(
            text, [&out](const char16_t* four) { out.ascii(four); },
            [&out, table](char32_t c) {
                const std::uint8_t b = c < 0x10000 ? table[c] : 0;
                out.put(b != 0 || c == 0 ? b : std::uint8_t{'?'});
            });
    });
}

std::u16string SingleByteConverter::decode(std::string_view bytes) const {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    UnitSink out(n);
    for (std::size_t i = 0; i < n;) {
        out.room();
        if (b[i] < 0x80) {
            i = PutAscii(b, i, n, out);
            continue;
        }
        out.put(high_[b[i] - 0x80]);
        ++i;
    }
    return out.finish();
}

}  // namespace marvek

#include "qt/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "core/code_page_936.h"

namespace marvek {
namespace {
constexpr const char* kCodePage = "CP936";
constexpr std::uint16_t kQuestionMark = '?';

// The toolkit's converter for the code page is made anew for each text, and making it takes
// memory. Made without, it is not valid and would turn every text into an empty one; a
// failed request is reported the way the toolkit reports its own, by std::bad_alloc, after
// the failed size has been noted. (The code page itself is always there.)
template <typename Converter>
void RequireValid(const Converter& converter) {
    if (!converter.isValid()) throw std::bad_alloc();
}

// The code page's bytes for every UTF-16 unit that is a character by itself: one byte in the low
// eight bits, or lead byte and trail byte as a 16-bit value (a lead byte is never below 0x81).
// Taken once from the toolkit's converter, one character at a time, so the bytes are the
// platform's. Where the converter gives nothing, a question mark stands: it drops the
// characters it deems ignorable (zero-width space, soft hyphen, byte-order mark, variation
// selectors, ...) without a trace, and looking for such invisible characters is a main reason
// to look at a text's bytes. Surrogates are no characters by themselves and stay '?'.
struct EncodeTable {
    std::uint16_t bytes[0x10000];

    EncodeTable() {
        QStringEncoder encoder(kCodePage);
        RequireValid(encoder);
        char out[8];
        for (char32_t c = 0; c < 0x10000; ++c) {
            bytes[c] = kQuestionMark;
            if (QChar::isSurrogate(c)) continue;
            const char16_t unit = static_cast<char16_t>(c);
            const auto n = encoder.appendToBuffer(out, QStringView(&unit, 1)) - out;
            if (n == 1) bytes[c] = static_cast<unsigned char>(out[0]);
            if (n == 2) bytes[c] = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                              static_cast<unsigned char>(out[1]));
        }
    }
};

const EncodeTable& Encodings() {
    static const EncodeTable table;
    return table;
}

// Whether four UTF-16 units, read as one 64-bit word, are all ASCII characters other than
// U+0000: each lane below 0x80, and each lane plus 0x7F reaching 0x80.
bool FourAscii(const char16_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return (v & 0xFF80FF80FF80FF80u) == 0 && ((v + 0x007F007F007F007Fu) & 0x0080008000800080u) == 0x0080008000800080u;
}

// Walks the text as the code page sees it: calls put with the bytes of each character, up to
// the first U+0000 (a Text ends at its zero byte), and putAscii for four ASCII characters in a
// row, which are their own bytes. A surrogate pair (a character beyond the code page's plane)
// and a lone surrogate each give one '?'.
template <typename Put, typename PutAscii>
void ForEachCharacter(QStringView text, const EncodeTable& table, Put&& put, PutAscii&& putAscii) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
        if (end - p >= 4 && FourAscii(p)) {
            putAscii(p);
            p += 4;
            continue;
        }
        const char16_t u = *p++;
        if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) ++p;
            put(kQuestionMark);
            continue;
        }
        const std::uint16_t b = table.bytes[u];
        if (b == 0) return;
        put(b);
    }
}

}  // namespace

std::u16string QtCodePage::decode(const Text& text) const {
    std::u16string s;
    const std::string_view bytes = text.view();
    if (bytes.empty()) return s;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // One unit a byte is the most a byte of the code page gives; with room to grow, so that
    // an edit box takes the text over and the first keystroke in it copies nothing.
    s.reserve(n + n / 16 + 64);
    std::optional<QStringDecoder> decoder;
    std::vector<QChar> buffer;
    constexpr qsizetype kChunk = 8192;
    // The converter asks room for two units a byte: its output goes through a small buffer.
    auto convert = [&](std::size_t from, std::size_t to) {
        if (!decoder) {
            decoder.emplace(kCodePage);
            RequireValid(*decoder);
            buffer.resize(static_cast<std::size_t>(decoder->requiredSpace(kChunk)));
        }
        for (std::size_t at = from; at < to; at += kChunk) {
            const std::size_t count = std::min<std::size_t>(kChunk, to - at);
            const QChar* end = decoder->appendToBuffer(buffer.data(), QByteArrayView(bytes.data() + at, static_cast<qsizetype>(count)));
            s.append(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(end - buffer.data()));
        }
    };
    // Bytes below 80 are ASCII characters in the code page: long runs of them (a listing is
    // nothing else) are widened here, the rest goes through the converter. A run is cut off
    // only where no two-byte character can span the cut: after a byte below 80 that follows
    // another, which is never a lead byte waiting for its trail.
    constexpr std::size_t kLongRun = 32;
    std::size_t pending = 0;  // where the bytes for the converter begin
    for (std::size_t i = 0; i < n;) {
        if (b[i] >= 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && b[end] < 0x80) ++end;
        const std::size_t from = i > 0 ? i + 1 : i;
        if (end >= from + kLongRun) {
            convert(pending, from);
            // Through a small buffer: growing the string first would clear it for nothing.
            char16_t wide[4096];
            for (std::size_t at = from; at < end;) {
                const std::size_t count = std::min(end - at, std::size(wide));
                std::copy(b + at, b + at + count, wide);
                s.append(wide, count);
                at += count;
            }
            pending = end;
        }
        i = end;
    }
    if (pending < n) convert(pending, n);
    // The converter holds back a final byte that may begin a two-byte character, waiting for
    // more input. A text is complete: a zero byte ends the input, so a lone final byte comes
    // out as one in the middle does, and the zero's own character is dropped again.
    if (decoder && cp936::IsLeadByte(b[n - 1])) {
        const QChar* end = decoder->appendToBuffer(buffer.data(), QByteArrayView("\0", 1));
        s.append(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(end - buffer.data()) - 1);
    }
    return s;
}

QString TextToQString(const Text& text) {
    const std::u16string s = QtCodePage().decode(text);
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

Text QtCodePage::encode(std::u16string_view text) const {
    return QStringToText(QStringView(text.data(), static_cast<qsizetype>(text.size())));
}

Text QStringToText(QStringView text) {
    if (text.isEmpty()) return Text();
    const EncodeTable& table = Encodings();
    // Counted first, so the Text is made at its final size.
    std::uint64_t n = 0;
    ForEachCharacter(
        text, table, [&n](std::uint16_t b) { n += b > 0xFF ? 2 : 1; }, [&n](const char16_t*) { n += 4; });
    Text result = Text::Uninitialized(n);
    char* out = result.MutableData();
    ForEachCharacter(
        text, table,
        [&out](std::uint16_t b) {
            if (b > 0xFF) *out++ = static_cast<char>(b >> 8);
            *out++ = static_cast<char>(b & 0xFF);
        },
        [&out](const char16_t* four) {
            for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(four[i]);
        });
    return result;
}

Text Utf8ToText(std::string_view utf8) {
    return QStringToText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvek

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
#include "qt/qstring_units.h"
#include "window/code_page_table.h"

namespace marvek {
namespace {
constexpr const char* kCodePage = "CP936";

// The toolkit's converter for the code page is made anew for each text, and making it takes
// memory. Made without, it is not valid and would turn every text into an empty one; a
// failed request is reported the way the toolkit reports its own, by std::bad_alloc, after
// the failed size has been noted. (The code page itself is always there.)
template <typename Converter>
void RequireValid(const Converter& converter) {
    if (!converter.isValid()) throw std::bad_alloc();
}

// Taken from the toolkit's converter, one character at a time, so the bytes are the platform's.
const CodePageTable& Encodings() {
    static const CodePageTable table = [] {
        QStringEncoder encoder(kCodePage);
        RequireValid(encoder);
        return CodePageTable([&encoder](char16_t unit, char* out) {
            return static_cast<int>(encoder.appendToBuffer(out, QStringView(&unit, 1)) - out);
        });
    }();
    return table;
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

Text QtCodePage::encode(std::u16string_view text) const { return Encodings().encode(text); }

Text QStringToText(QStringView text) {
    return Encodings().encode(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

Text Utf8ToText(std::string_view utf8) {
    return QStringToText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvek

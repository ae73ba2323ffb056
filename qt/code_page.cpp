#include "qt/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <new>
#include <optional>
#include <vector>

#include "window/code_page_decoding.h"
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
    std::optional<QStringDecoder> decoder;
    std::vector<QChar> buffer;
    return DecodeCodePage936(text.view(), [&](std::string_view run, std::u16string& out) {
        if (!decoder) {
            decoder.emplace(kCodePage);
            RequireValid(*decoder);
            // The converter asks room for two units a byte.
            buffer.resize(static_cast<std::size_t>(decoder->requiredSpace(kMaxDecodeRun)));
        }
        // A run of whole characters leaves nothing held back in the converter for the next.
        const QChar* end = decoder->appendToBuffer(buffer.data(), QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
        out.append(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(end - buffer.data()));
    });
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

#include "ui/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <new>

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
}  // namespace

QString TextToQString(const Text& text) {
    if (text.empty()) return QString();
    QStringDecoder decoder(kCodePage);
    RequireValid(decoder);
    const std::string_view bytes = text.view();
    QString s = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The converter holds back a final byte that may begin a two-byte character, waiting for
    // more input. A text is complete: a zero byte ends the input, so a lone final byte comes
    // out as one in the middle does, and the zero's own character is dropped again.
    if (static_cast<unsigned char>(bytes.back()) >= 0x80) {
        const QString tail = decoder.decode(QByteArrayView("\0", 1));
        s += tail.chopped(1);
    }
    return s;
}

Text QStringToText(QStringView text) {
    if (text.isEmpty()) return Text();
    QStringEncoder encoder(kCodePage);
    RequireValid(encoder);
    QByteArray bytes = encoder.encode(text);
    // Likewise a final high surrogate, held back for a low one that never comes: ended by a
    // zero character, it comes out as any unpaired one does; the Text ends at the zero byte.
    if (text.back().isHighSurrogate()) bytes += encoder.encode(QStringView(u"\0", 1));
    return Text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Text Utf8ToText(std::string_view utf8) {
    return QStringToText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvek

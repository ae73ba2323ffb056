#include "ui/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

namespace marvek {
namespace {
constexpr const char* kCodePage = "CP936";
}  // namespace

QString TextToQString(const Text& text) {
    if (text.empty()) return QString();
    QStringDecoder decoder(kCodePage);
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

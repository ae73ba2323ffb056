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
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

Text QStringToText(QStringView text) {
    if (text.isEmpty()) return Text();
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(text);
    return Text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

Text Utf8ToText(std::string_view utf8) {
    return QStringToText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvek

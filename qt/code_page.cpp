#include "qt/code_page.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>
#include <new>

#include "qt/qstring_units.h"

namespace marvek {
namespace {

// The toolkit's converter by the code page's name. Made without memory, a converter is not
// valid and would turn every text into an empty one; a failed request is reported the way the
// toolkit reports its own, by std::bad_alloc, after the failed size has been noted. (The code
// pages themselves are always there: the project's tests check each name.)
template <typename Converter>
void RequireValid(const Converter& converter) {
    if (!converter.isValid()) throw std::bad_alloc();
}

std::unique_ptr<CodePageTable> MakeTable(CodePageId id) {
    const char* name = QtCodePageName(id);
    QStringEncoder encoder(name, QStringConverter::Flag::Stateless);
    QStringDecoder decoder(name, QStringConverter::Flag::Stateless);
    RequireValid(encoder);
    RequireValid(decoder);
    // One character at a time, so the bytes are the platform's.
    return std::make_unique<PlatformTable>(
        id,
        [&encoder](char16_t unit, char* out) {
            return static_cast<int>(encoder.appendToBuffer(out, QStringView(&unit, 1)) - out);
        },
        [&decoder](std::string_view bytes, std::u16string& out) {
            const QString s = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
            out.append(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
        });
}

const CodePageTables& Tables() {
    static const CodePageTables tables(MakeTable);
    return tables;
}

}  // namespace

const char* QtCodePageName(CodePageId id) {
    switch (id) {
    case CodePageId::k936: return "CP936";
    case CodePageId::k950: return "windows-950";
    case CodePageId::k932: return "windows-31j";
    case CodePageId::k949: return "windows-949";
    case CodePageId::k54936:
    case CodePageId::k65001:
    case CodePageId::k1252:
    case CodePageId::k28591: break;  // converted by the project's own code, on every platform
    }
    return "CP936";
}

const CodePageTable& QtCodePage::table(CodePageId id) const { return Tables()[id]; }

QString TextToQString(const Text& text) { return ToQString(std::u16string_view(QtCodePage().decodeOwn(text))); }

Text QStringToText(QStringView text) {
    return QtCodePage().encodeOwn(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

Text Utf8ToText(std::string_view utf8) {
    return QStringToText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace marvek

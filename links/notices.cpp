#include "links/notices.h"

#include <QStringList>

namespace marvek {
namespace {
constexpr qsizetype kQuotedChars = 8;

QString Number(std::int64_t n) { return QString::number(n); }

// U+XXXX with at least four digits.
QString CodePoint(char32_t c) { return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper(); }

// The position as people count: the first character is the 1st.
QString Position(std::int64_t index) { return QStringLiteral("第 %1 个字符").arg(Number(index + 1)); }
}  // namespace

QString SubstitutionNotice(std::int64_t count, char32_t first, std::int64_t firstChar) {
    if (count <= 0) return {};
    return QStringLiteral("%1 个字符不在代码页 936 中，已写为 3F (?)；第一个：%2，%3")
        .arg(Number(count), CodePoint(first), Position(firstChar));
}

QString QuotedPiece(QStringView piece) {
    QString shown;
    for (qsizetype i = 0; i < piece.size() && i < kQuotedChars; ++i) {
        const char16_t c = piece[i].unicode();
        // The control pictures: U+2400 to U+241F for 00 to 1F, U+2421 for 7F.
        shown += c < 0x20 ? QChar(char16_t(0x2400 + c)) : c == 0x7F ? QChar(char16_t(0x2421)) : piece[i];
    }
    if (piece.size() > kQuotedChars) shown += QChar(char16_t(0x2026));
    return shown;
}

QString DecodeNotice(const DecodeFindings& f) {
    QStringList parts;
    if (f.oddPieces > 0) {
        const QString first = f.firstPiece.isEmpty() ? QStringLiteral("空片段")
                                                     : QStringLiteral("“%1”").arg(QuotedPiece(f.firstPiece));
        parts << QStringLiteral("%1 个片段不是两位十六进制数；第一个：%2，%3")
                     .arg(Number(f.oddPieces), first, Position(f.firstPieceChar));
    }
    if (f.unshownBytes > 0) {
        parts << QStringLiteral("%1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：%2，%3")
                     .arg(Number(f.unshownBytes), QStringLiteral("%1").arg(f.firstByte, 2, 16, QLatin1Char('0')).toUpper(),
                          Position(f.firstByteChar));
    }
    return parts.join(QStringLiteral("。"));
}

}  // namespace marvek

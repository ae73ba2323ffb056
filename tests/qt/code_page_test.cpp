// The window's boundary to code page 936, over every character the toolkit can hold: each one
// becomes a real character of the code page or a question mark, none vanishes, and decoding
// gives back the same character or the question mark.
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include "core/text.h"
#include "qt/code_page.h"

using namespace marvek;

namespace {

QByteArray Bytes(const Text& t) { return QByteArray(t.data(), static_cast<qsizetype>(t.size())); }

// Every code point but U+0000 (which ends a Text), each followed by a line feed; the surrogate
// code points as lone UTF-16 units.
QString EveryCharacter() {
    QString s;
    s.reserve(0x110000 * 3);
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (QChar::requiresSurrogates(c)) {
            s += QChar(QChar::highSurrogate(c));
            s += QChar(QChar::lowSurrogate(c));
        } else {
            s += QChar(static_cast<char16_t>(c));
        }
        s += QLatin1Char('\n');
    }
    return s;
}

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE; }

// A whole character of the code page: one byte below 0x80, 0x80 (the euro sign) or 0xFF (which
// the platform's code page gives to the private-use U+F8F5), or a lead byte 81-FE and a trail
// byte 40-FE other than 7F.
bool IsCharacter(const QByteArray& b) {
    const auto u = [&](int i) { return static_cast<unsigned char>(b[i]); };
    if (b.size() == 1) return u(0) <= 0x80 || u(0) == 0xFF;
    return b.size() == 2 && u(0) >= 0x81 && u(0) <= 0xFE && u(1) >= 0x40 && u(1) <= 0xFE && u(1) != 0x7F;
}

}  // namespace

class CodePageTest : public QObject {
    Q_OBJECT

private slots:
    void everyCharacterRoundTrips() {
        const QString all = EveryCharacter();
        const QByteArray bytes = Bytes(QStringToText(all));
        const QString back = TextToQString(QStringToText(all));

        qsizetype at = 0, decodedAt = 0;
        int questionMarks = 0;
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            // The bytes of c: a lead byte takes its trail with it; a line feed follows.
            const qsizetype n = at < bytes.size() && IsLeadByte(bytes[at]) ? 2 : 1;
            const QByteArray piece = bytes.mid(at, n);
            // Made only for a failure: a million messages would slow the checked builds down.
            const auto where = [&] {
                return QStringLiteral("U+%1 gives %2").arg(uint(c), 4, 16, QLatin1Char('0'))
                    .arg(QString::fromLatin1(piece.toHex(' ')));
            };
            if (bytes.mid(at + n, 1) != "\n") QFAIL(qPrintable(where() + QStringLiteral(": dropped or cut")));
            if (piece != "?" && !IsCharacter(piece)) QFAIL(qPrintable(where()));
            if (piece == "?" && c != '?') ++questionMarks;
            at += n + 1;

            // Decoded: the same character, or the question mark.
            const QString expected = QString::fromUcs4(&c, 1);
            const QString decoded = back.mid(decodedAt, piece == "?" ? 1 : expected.size());
            if (!((piece == "?" && decoded == "?") || decoded == expected))
                QFAIL(qPrintable(where() + QStringLiteral(", decoded as ") + decoded));
            decodedAt += decoded.size();
            if (back.mid(decodedAt, 1) != QStringLiteral("\n"))
                QFAIL(qPrintable(where() + QStringLiteral(": decoded out of step")));
            ++decodedAt;
        }
        QCOMPARE(at, bytes.size());
        QCOMPARE(decodedAt, back.size());
        // The code page holds some 21,900 characters besides ASCII; all of those keep their bytes.
        QVERIFY2(0x10FFFF - questionMarks > 21000, qPrintable(QString::number(questionMarks)));
    }

    void bytesAreThePlatforms() {
        // Where the toolkit's converter gives bytes for a character, the boundary gives the same.
        QStringEncoder encoder("CP936");
        QVERIFY(encoder.isValid());
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c)) continue;
            const char16_t unit = static_cast<char16_t>(c);
            char out[8];
            const QByteArray platform(out, encoder.appendToBuffer(out, QStringView(&unit, 1)) - out);
            if (platform.isEmpty()) continue;
            QCOMPARE(Bytes(QStringToText(QStringView(&unit, 1))), platform);
        }
    }

    void charactersTheCodePageLacks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero-width space, soft hyphen, byte-order mark")
            << QString::fromUtf8("A\u200BB\u00ADC\uFEFFD") << QByteArray("A?B?C?D");
        QTest::newRow("variation selectors") << QString::fromUtf8("\u4E2D\uFE0F\u4E2D\U000E0100")
                                             << QByteArray("\xD6\xD0?\xD6\xD0?");
        QTest::newRow("bidirectional marks and joiners")
            << QString::fromUtf8("\u200E\u200F\u202A\u202E\u2060\u200C\u200D") << QByteArray("???????");
        QTest::newRow("tag characters and a language tag") << QString::fromUtf8("\U000E0001\U000E0041x")
                                                           << QByteArray("??x");
        QTest::newRow("character beyond the basic plane") << QString::fromUtf8("\U0001F600A") << QByteArray("?A");
        QTest::newRow("lone high surrogate, last") << QString::fromUtf16(u"A\xD800") << QByteArray("A?");
        QTest::newRow("lone high surrogate, inside") << QString::fromUtf16(u"\xD800" "A") << QByteArray("?A");
        QTest::newRow("lone low surrogate") << QString::fromUtf16(u"A\xDC00") << QByteArray("A?");
        QTest::newRow("low before high") << QString::fromUtf16(u"\xDC00\xD800") << QByteArray("??");
        QTest::newRow("Chinese and the euro sign") << QString::fromUtf8("中€") << QByteArray("\xD6\xD0\x80");
        QTest::newRow("ends at U+0000") << QString::fromUtf16(u"A\0B", 3) << QByteArray("A");
        QTest::newRow("U+0000 first") << QString::fromUtf16(u"\0B", 2) << QByteArray();
        // Four ASCII characters at a time go straight through; a U+0000 among them still ends.
        QTest::newRow("ends at U+0000 among ASCII") << QString::fromUtf16(u"ABCDEF\0GHIJK", 12) << QByteArray("ABCDEF");
        QTest::newRow("ASCII runs around Chinese")
            << QString::fromUtf8("ABCDE中FGHIJ\u200BKLMNOPQ") << QByteArray("ABCDE\xD6\xD0" "FGHIJ?KLMNOPQ");
    }
    void charactersTheCodePageLacks() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Bytes(QStringToText(text)), bytes);
    }

    // Long runs of ASCII are widened without the converter: the result must be the
    // converter's for the whole text, wherever the runs meet two-byte characters, broken ones
    // and single bytes of 80 and above.
    void decodingWithAsciiRunsIsTheConvertersOwn() {
        const QList<QByteArray> pieces{QByteArray(40, 'A'), QByteArray(31, 'b'), "\xD6\xD0", "\x81", "\x81\x0A",
                                       "\x80", "\xFF", "\x81\x41", QByteArray(70, '4'), "\xD6"};
        std::uint32_t state = 7;
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            const int count = 1 + static_cast<int>((state = state * 1664525u + 1013904223u) >> 28);
            for (int i = 0; i < count; ++i) {
                state = state * 1664525u + 1013904223u;
                bytes += pieces[static_cast<int>((state >> 16) % pieces.size())];
            }
            QStringDecoder decoder("CP936");
            QString expected = decoder.decode(bytes);
            if (static_cast<unsigned char>(bytes.back()) >= 0x81 && static_cast<unsigned char>(bytes.back()) <= 0xFE) {
                expected += QString(decoder.decode(QByteArrayView("\0", 1))).chopped(1);
            }
            QCOMPARE(TextToQString(Text(std::string_view(bytes.constData(), bytes.size()))), expected);
        }
    }

    // GB18030's two-byte part is code page 936's, but where GB 18030 gives a standard character
    // to a code that 936 leaves to the private-use area or to nothing (the euro sign at A2E3,
    // A8BC's ḿ, the radicals and vertical forms at A6xx, A8xx, A9xx and FE5x-FEAx, among them
    // the 2022 edition's changes). 0x80, the euro sign of 936, is no character in GB18030.
    void gb18030TwoBytesAreCodePage936s() {
        const QtCodePage codePage;
        const CodePageTable& gbk = codePage.table(CodePageId::k936);
        const CodePageTable& gb18030 = codePage.table(CodePageId::k54936);
        const auto privateUse = [](char16_t u) { return u >= 0xE000 && u <= 0xF8FF; };
        int differences = 0;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
                const WideText a = gbk.decode(std::string_view(two, 2));
                const WideText b = gb18030.decode(std::string_view(two, 2));
                QCOMPARE(b.size(), std::size_t{1});
                if (a == b) continue;
                ++differences;
                const QString where = QStringLiteral("%1%2: 936 U+%3, GB18030 U+%4")
                                          .arg(lead, 2, 16).arg(trail, 2, 16).arg(uint(a[0]), 4, 16).arg(uint(b[0]), 4, 16);
                QVERIFY2(a.size() == 1 && (privateUse(a[0]) || a[0] == u'?'), qPrintable(where));
                QVERIFY2(!privateUse(b[0]), qPrintable(where));
            }
        }
        // 80 of them since 2000 and 2005, the 18 of 2022, A2E3 and A8BC.
        QCOMPARE(differences, 100);
        QCOMPARE(gbk.decode("\x80"), std::u16string(u"\u20AC"));
        QCOMPARE(gb18030.decode("\x80"), std::u16string(u"\uFFFD"));
        QCOMPARE(gb18030.decode("\xA2\xE3\xA8\xBC"), std::u16string(u"\u20AC\u1E3F"));
    }
};

QTEST_APPLESS_MAIN(CodePageTest)
#include "code_page_test.moc"

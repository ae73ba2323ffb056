// Hostile input through the window: whatever a user pastes into the edit boxes, however odd
// or large, goes through the real handlers to the result the rules give. Sizes here are far
// beyond what a person types; each click is linear work, so none of them may hang.
#include <QtTest>

#include "core/text.h"
#include "qt/edit_box.h"
#include "tests/support/edit_text.h"
#include "qt/main_window.h"
#include "qt/push_button.h"
#include "tests/support/window_fixture.h"

using namespace marvek;

namespace {
constexpr qsizetype kTenMB = 10 * 1000 * 1000;

// The pasted text of a row: exact UTF-16 code units, NULs and lone surrogates included.
QString Units(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size())); }

// The target box of a click: 按钮1 fills 编辑框2, 按钮2 fills 编辑框3, 按钮3 and 按钮4 rewrite 编辑框2.
Box ResultBox(Button button) { return button == Button::按钮2 ? Box::编辑框3 : Box::编辑框2; }
}  // namespace

class HostileInputTest : public test::WindowFixture {
    Q_OBJECT
private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // Pasted into 编辑框1 for 按钮1, into 编辑框2 for the others; the result is what the
    // target box then shows.
    void pasteAndClick_data() {
        QTest::addColumn<Button>("button");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        const QString zhong = QString::fromUtf8("中"), hang = QString::fromUtf8("行");
        const QString spaces(kTenMB, QLatin1Char(' ')), noSpace = QString("41").repeated(kTenMB / 2);

        QTest::newRow("NUL ends the text") << 按钮1 << Units(u"AB\0CD") << "41 42 ";
        QTest::newRow("NUL first") << 按钮1 << Units(u"\0AB") << "";
        QTest::newRow("lone high surrogate") << 按钮1 << Units(u"A\xD800" "B") << "41 3F 42 ";
        QTest::newRow("lone low surrogate") << 按钮1 << Units(u"A\xDC00" "B") << "41 3F 42 ";
        QTest::newRow("high surrogate last") << 按钮1 << Units(u"A\xD800") << "41 3F ";
        QTest::newRow("surrogates reversed") << 按钮1 << Units(u"\xDC00\xD800") << "3F 3F ";
        QTest::newRow("Hangul, not in 936") << 按钮1 << QString::fromUtf8("한A") << "3F 41 ";
        QTest::newRow("Thai, not in 936") << 按钮1 << QString::fromUtf8("ก") << "3F ";
        QTest::newRow("936 itself") << 按钮1 << zhong << "D6 D0 ";

        QTest::newRow("NUL ends the listing") << 按钮2 << Units(u"41 42\0 43 ") << "AB";
        QTest::newRow("lone lead byte last") << 按钮2 << QString("41 D6 ") << "A\uFFFD";
        QTest::newRow("three spaces") << 按钮2 << QString("   ") << hang + QChar(0xFFFD);
        QTest::newRow("10 MB of spaces") << 按钮2 << spaces << hang.repeated(kTenMB / 2);
        QTest::newRow("10 MB, no space") << 按钮2 << noSpace << "A";

        QTest::newRow("10 MB of spaces removed") << 按钮3 << spaces << "";
        QTest::newRow("10 MB, no space to remove") << 按钮4 << noSpace << noSpace;
    }
    void pasteAndClick() {
        QFETCH(Button, button);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        paste(button == 按钮1 ? 编辑框1 : 编辑框2, pasted);
        click(button);
        const QString result = w->editBox(ResultBox(button))->text();
        QCOMPARE(result.size(), shown.size());
        QVERIFY2(result == shown, qPrintable(result.left(40)));
    }

    // A text of 50 MB (MARVEK_HOSTILE_TEXT_MB changes that) through all three conversions.
    void largeText() {
        const qsizetype megabytes = qEnvironmentVariableIsSet("MARVEK_HOSTILE_TEXT_MB")
                                        ? qEnvironmentVariableIntValue("MARVEK_HOSTILE_TEXT_MB") : 50;
        const qsizetype units = megabytes * 1000 * 1000 / 4;
        const QByteArray unit("a\xD6\xD0" "b");  // a中b: four bytes in code page 936
        paste(编辑框1, QString::fromUtf8("a中b").repeated(units));
        click(按钮1);
        const QByteArray listing = box(编辑框2);
        QCOMPARE(listing.size(), 3 * unit.size() * units);
        QVERIFY(listing == QByteArray("61 D6 D0 62 ").repeated(units));
        click(按钮2);
        QVERIFY(box(编辑框3) == unit.repeated(units));
        click(按钮3);
        QVERIFY(box(编辑框2) == QByteArray("61D6D062").repeated(units));
    }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"

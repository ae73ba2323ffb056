// Through the window: the status bar's notice after each conversion, and the links between
// the boxes that the conversions make and any edit ends.
#include <QAccessible>
#include <QApplication>
#include <QtTest>

#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "qt/status_bar.h"
#include "window/window_logic.h"
#include "tests/support/window_fixture.h"

using namespace marvek;

namespace {
// The links, with the maps a conversion put off made, as a selection makes them.
const ConversionLinks& LinksOf(WindowLogic& logic) {
    logic.linkSession().makePendingMaps();
    return logic.linkSession().links();
}
}  // namespace

class LinkedTest : public test::WindowFixture {
    Q_OBJECT
    QString banner() const { return w->状态条1()->pane(0).text; }
    QString shown() const { return w->状态条1()->shownText(0); }
    QString accessibleStatus() const {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->状态条1());
        return a ? a->text(QAccessible::Value) : QString();
    }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void notice_data() {
        QTest::addColumn<QString>("source");   // pasted into 编辑框1, then 按钮1
        QTest::addColumn<QString>("listing");  // then this in 编辑框2 (empty: as made), then 按钮2
        QTest::addColumn<QString>("afterHex");
        QTest::addColumn<QString>("afterText");
        QTest::newRow("text in the code page: the banner stays")
            << QStringLiteral("AB中\r\n文") << QString() << QString() << QString();
        QTest::newRow("characters outside the code page")
            << QStringLiteral("ab½c\U0001F600½") << QString()
            << QStringLiteral("3 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+00BD，第 3 个字符") << QString();
        QTest::newRow("a question mark typed is none")
            << QStringLiteral("a?b") << QString() << QString() << QString();
        QTest::newRow("messy listing")
            << QStringLiteral("A") << QStringLiteral("41  4 G0 ") << QString()
            << QStringLiteral("3 个片段不是两位十六进制数；第一个：空片段，第 4 个字符。"
                              "1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：D0，第 2 个字符");
        QTest::newRow("spaces removed")
            << QStringLiteral("AB") << QStringLiteral("4142") << QString()
            << QStringLiteral("1 个片段不是两位十六进制数；第一个：“4142”，第 1 个字符");
        QTest::newRow("line break in a piece")
            << QStringLiteral("AB") << QStringLiteral("41 \r\n42 ") << QString()
            << QStringLiteral("1 个片段不是两位十六进制数；第一个：“␍␊42”，第 4 个字符。"
                              "1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：AA，第 2 个字符");
        QTest::newRow("lone first byte at the end")
            << QStringLiteral("AB") << QStringLiteral("41 D6 ") << QString()
            << QStringLiteral("1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：D6，第 2 个字符");
        QTest::newRow("lower-case digits are digits")
            << QStringLiteral("AB") << QStringLiteral("d6 d0 7a ") << QString() << QString();
    }
    void notice() {
        QFETCH(QString, source);
        QFETCH(QString, listing);
        QFETCH(QString, afterHex);
        QFETCH(QString, afterText);
        paste(编辑框1, source);
        click(按钮1);
        QCOMPARE(w->状态条1()->notice(), afterHex);
        QCOMPARE(shown(), afterHex.isEmpty() ? banner() : afterHex);
        QCOMPARE(accessibleStatus(), shown());
        if (!listing.isEmpty()) paste(编辑框2, listing);
        click(按钮2);
        QCOMPARE(w->状态条1()->notice(), afterText);
        QCOMPARE(shown(), afterText.isEmpty() ? banner() : afterText);
    }

    // Until the next conversion or edit: typing anywhere brings the banner back, and so does
    // a conversion that finds nothing.
    void noticeLastsUntilTheNextChange() {
        paste(编辑框1, QStringLiteral("½"));
        click(按钮1);
        QVERIFY(!w->状态条1()->notice().isEmpty());
        w->editBox(编辑框3)->setFocus();
        QTest::keyClicks(w->editBox(编辑框3), "x");
        QCOMPARE(shown(), banner());

        click(按钮1);
        QVERIFY(!w->状态条1()->notice().isEmpty());
        click(按钮4);  // 去空格 rewrites the listing
        QCOMPARE(shown(), banner());

        click(按钮1);
        paste(编辑框1, QStringLiteral("A"));
        QCOMPARE(shown(), banner());
        click(按钮1);
        QCOMPARE(shown(), banner());
    }

    // The listing and the decoded text stay as they were without the notice.
    void resultsUnchanged() {
        paste(编辑框1, QStringLiteral("ab½"));
        click(按钮1);
        QCOMPARE(box(编辑框2), QByteArray("61 62 3F "));
        paste(编辑框2, QStringLiteral("41  4 G0 "));
        click(按钮2);
        QCOMPARE(w->editBox(编辑框3)->text(), QStringLiteral("A\uFFFD\x10p"));
    }

    void linksFollowConversionsAndEdits() {
        WindowLogic* linked = &w->logic();
        QVERIFY(!LinksOf(*linked).listingLinked());
        paste(编辑框1, QStringLiteral("中A"));
        click(按钮1);
        QVERIFY(LinksOf(*linked).listingLinked());
        QVERIFY(!LinksOf(*linked).decodedLinked());
        click(按钮2);
        QVERIFY(LinksOf(*linked).listingLinked());
        QVERIFY(LinksOf(*linked).decodedLinked());
        // Pressing 按钮1 again writes the listing anew: box 3 was decoded from the old one.
        click(按钮1);
        QVERIFY(LinksOf(*linked).listingLinked());
        QVERIFY(!LinksOf(*linked).decodedLinked());
        click(按钮2);
        w->editBox(编辑框2)->setFocus();
        QTest::keyClick(w->editBox(编辑框2), Qt::Key_End);
        QTest::keyClicks(w->editBox(编辑框2), "4");
        QVERIFY(!LinksOf(*linked).listingLinked());
        QVERIFY(!LinksOf(*linked).decodedLinked());
        click(按钮2);
        QVERIFY(!LinksOf(*linked).listingLinked());
        QVERIFY(LinksOf(*linked).decodedLinked());
    }

    // Far down a long text: the highlight lies where the maps say, in view, in its own colour.
    void highlightInViewAndInItsOwnColour() {
        QString text;
        for (int i = 0; i < 2000; ++i) text += QStringLiteral("第 %1 行 line\r\n").arg(i);
        w->editBox(编辑框1)->setText(text);
        click(按钮1);
        click(按钮2);
        const qsizetype at = text.indexOf(QStringLiteral("第 1999 行"));
        w->editBox(编辑框1)->setFocus();
        w->editBox(编辑框1)->setSelection(at, 1);  // 第: D6 DA
        EditBox* listing = w->editBox(编辑框2);
        EditBox* decoded = w->editBox(编辑框3);
        const qsizetype byte = static_cast<qsizetype>(QStringToText(text.left(at)).size());
        QCOMPARE(listing->linkedStart(), 3 * byte);
        QCOMPARE(listing->text().mid(listing->linkedStart(), listing->linkedEnd() - listing->linkedStart()), QStringLiteral("B5 DA"));
        QCOMPARE(decoded->linkedStart(), at);
        QCOMPARE(decoded->linkedEnd(), at + 1);
        QCOMPARE(w->editBox(编辑框1)->linkedEnd(), w->editBox(编辑框1)->linkedStart());
        for (EditBox* box : {listing, decoded}) {
            const QRect r = box->characterRect(box->linkedStart());
            QVERIFY2(box->viewport()->rect().contains(r), qPrintable(box->accessibleName()));
        }
        // A click into another box, to look there, keeps the highlight; one in the box whose
        // selection it shows ends it.
        QTest::mouseClick(decoded->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(decoded->linkedEnd() - decoded->linkedStart(), 1);
        QCOMPARE(listing->text().mid(listing->linkedStart(), listing->linkedEnd() - listing->linkedStart()), QStringLiteral("B5 DA"));
        w->editBox(编辑框1)->setSelection(at + 1, 0);
        QCOMPARE(listing->linkedEnd(), listing->linkedStart());
        QCOMPARE(decoded->linkedEnd(), decoded->linkedStart());
        w->editBox(编辑框1)->setSelection(at, 1);
        // Back at the start: the listing, whose view was at its end, scrolls there too.
        w->editBox(编辑框1)->setSelection(0, 1);
        QCOMPARE(listing->linkedStart(), 0);
        QVERIFY(listing->viewport()->rect().contains(listing->characterRect(0)));
        QCOMPARE(listing->caretPosition(), listing->text().size());  // the caret stays where it was
        w->editBox(编辑框1)->setSelection(at, 1);
        // Drawn in a colour of its own, which is not the selection's.
        QVERIFY(listing->linkedColor() != listing->palette().color(QPalette::Highlight));
        auto pixelsOf = [](EditBox* box, QColor c) {
            const QImage image = box->viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == c;
            return n;
        };
        QVERIFY(pixelsOf(listing, listing->linkedColor()) > 20);
        // A screen reader finds the range as the one run with attributes of its own.
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(listing)->textInterface();
        QVERIFY(reader);
        int start = -1, end = -1;
        const QString attributes = reader->attributes(static_cast<int>(listing->linkedStart()) + 1, &start, &end);
        QCOMPARE(start, static_cast<int>(listing->linkedStart()));
        QCOMPARE(end, static_cast<int>(listing->linkedEnd()));
        QVERIFY2(attributes.contains(QStringLiteral("background-color:rgb(")) && attributes.contains(QStringLiteral("linked-to:源文本")),
                 qPrintable(attributes));
        QVERIFY(reader->attributes(0, &start, &end).isEmpty());
        QCOMPARE(start, 0);
        QCOMPARE(end, static_cast<int>(listing->linkedStart()));
        QVERIFY(pixelsOf(decoded, decoded->linkedColor()) > 20);

        // An edited listing: no highlight anywhere, and none drawn.
        listing->setFocus();
        QTest::keyClick(listing, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(listing, "7");
        w->editBox(编辑框1)->setSelection(at, 1);
        for (Box b : kBoxes) QCOMPARE(w->editBox(b)->linkedEnd(), w->editBox(b)->linkedStart());
        QCOMPARE(pixelsOf(listing, listing->linkedColor()), 0);
    }
};

QTEST_MAIN(LinkedTest)
#include "linked_test.moc"

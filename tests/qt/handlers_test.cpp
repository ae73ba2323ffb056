// The four buttons clicked for real, and the text boundary of the edit boxes in code page 936.
#include <QApplication>
#include <QtTest>

#include "core/text.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "tests/support/edit_text.h"
#include "qt/main_window.h"
#include "qt/push_button.h"
#include "qt/status_bar.h"
#include "tests/support/window_fixture.h"

using namespace marvek;

// Qt Test calls init before each test function and each data row, and cleanup after, so every case
// starts from a freshly opened window and no box contents, caret or undo history carry over.
class HandlersTest : public test::WindowFixture {
    Q_OBJECT
private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void afterStartUp() {
        QCOMPARE(w->windowTitle(), QString("Marvek"));
        StatusBar* bar = w->状态条1();
        QVERIFY(!bar->isSimpleMode());
        QCOMPARE(bar->paneCount(), 1);
        // The single pane's right edge is 416 whatever the bar's width; the rectangle checks below
        // show it is still drawn only up to the bar's last pixel.
        QCOMPARE(bar->rightEdges(), std::vector<std::int32_t>{416});
        QCOMPARE(bar->pane(0).border, PaneBorder::Sunken);
        QVERIFY(bar->pane(0).text.startsWith("Marvek"));
        // The one pane spans the whole bar.
        QCOMPARE(bar->paneRect(0).left(), 0);
        QCOMPARE(bar->paneRect(0).right(), bar->width() - 1);
    }

    void typicalUse() {
        setBox(编辑框1, "AB");
        click(按钮1);
        // Each byte becomes two upper-case hex digits and a space, so n bytes give 3n characters:
        // "AB" gives 6, and the caret is left after the last one.
        QCOMPARE(box(编辑框2), QByteArray("41 42 "));
        QCOMPARE(w->editBox(编辑框2)->caretPosition(), 6);
        QVERIFY(w->editBox(编辑框2)->isCaretInView());
        QCOMPARE(box(编辑框1), QByteArray("AB"));
        // 按钮2 decodes the listing into 编辑框3 and puts the caret at the start, leaving the listing
        // as it was.
        click(按钮2);
        QCOMPARE(box(编辑框3), QByteArray("AB"));
        QCOMPARE(w->editBox(编辑框3)->caretPosition(), 0);
        QCOMPARE(box(编辑框2), QByteArray("41 42 "));
        // 按钮4 strips the spaces from the listing in place and moves its caret to the start; 编辑框3
        // is not touched.
        click(按钮4);
        QCOMPARE(box(编辑框2), QByteArray("4142"));
        QCOMPARE(w->editBox(编辑框2)->caretPosition(), 0);
        QCOMPARE(box(编辑框3), QByteArray("AB"));
    }

    void textToHex_data() {
        QTest::addColumn<QByteArray>("source");  // bytes in code page 936
        QTest::addColumn<QByteArray>("before");  // what 编辑框2 held
        QTest::addColumn<QByteArray>("listing");
        // An empty source still rewrites the listing, so the old text is cleared rather than kept.
        QTest::newRow("empty source empties the listing") << QByteArray() << QByteArray("old text") << QByteArray();
        QTest::newRow("Chinese") << QByteArray("\xD6\xD0") << QByteArray() << QByteArray("D6 D0 ");
        QTest::newRow("Chinese and ASCII") << QByteArray("\xD6\xD0" "A") << QByteArray() << QByteArray("D6 D0 41 ");
        QTest::newRow("CR LF") << QByteArray("A\r\nB") << QByteArray() << QByteArray("41 0D 0A 42 ");
        QTest::newRow("typed content discarded") << QByteArray("AB") << QByteArray("XYZ typed") << QByteArray("41 42 ");
    }
    void textToHex() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, listing);
        setBox(编辑框1, source);
        setBox(编辑框2, before);
        click(按钮1);
        QCOMPARE(box(编辑框2), listing);
        // The caret ends after the listing's last character: 3 per source byte.
        QCOMPARE(w->editBox(编辑框2)->caretPosition(), qsizetype(listing.size()));
        QCOMPARE(box(编辑框1), source);
    }

    void typedIntoListingDiscarded() {
        setBox(编辑框1, "AB");
        w->editBox(编辑框2)->setFocus();
        QTest::keyClicks(w->editBox(编辑框2), "junk");
        QCOMPARE(box(编辑框2), QByteArray("junk"));
        click(按钮1);
        QCOMPARE(box(编辑框2), QByteArray("41 42 "));
    }

    void pressedTwice() {
        setBox(编辑框1, "AB");
        click(按钮1);
        // A second press rewrites the listing instead of appending to it, so the result is not
        // doubled.
        click(按钮1);
        QCOMPARE(box(编辑框2), QByteArray("41 42 "));
    }

    void characterOutsideTheCodePage_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("listing");
        // Each character that code page 936 lacks gives one question mark, invisible ones included.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("\U0001F600A") << QByteArray("3F 41 ");
        QTest::newRow("zero-width space, soft hyphen, byte-order mark")
            << QString::fromUtf8("A\u200BB\u00ADC\uFEFFD") << QByteArray("41 3F 42 3F 43 3F 44 ");
        // 中 is D6 D0 in code page 936; the variation selector after it has no byte there and
        // becomes 3F.
        QTest::newRow("variation selector") << QString::fromUtf8("\u4E2D\uFE0F") << QByteArray("D6 D0 3F ");
    }
    void characterOutsideTheCodePage() {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, listing);
        paste(编辑框1, pasted);
        click(按钮1);
        QCOMPARE(box(编辑框2), listing);
    }

    void lineBreaksRoundTrip() {
        // CR LF stays as the bytes 0D 0A in both directions; line breaks are not rewritten.
        setBox(编辑框1, "A\r\n\xD6\xD0\r\n");
        click(按钮1);
        QCOMPARE(box(编辑框2), QByteArray("41 0D 0A D6 D0 0D 0A "));
        click(按钮2);
        QCOMPARE(box(编辑框3), QByteArray("A\r\n\xD6\xD0\r\n"));
    }

    void hexToText_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty listing empties the box") << QByteArray() << QByteArray("old") << QByteArray();
        QTest::newRow("Chinese") << QByteArray("D6 D0 ") << QByteArray() << QByteArray("\xD6\xD0");
        // Hex digits are read in either case, and a last piece with no trailing space still
        // counts.
        QTest::newRow("lower case digits") << QByteArray("4a 4b") << QByteArray() << QByteArray("JK");
    }
    void hexToText() {
        QFETCH(QByteArray, listing);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, text);
        setBox(编辑框2, listing);
        setBox(编辑框3, before);
        click(按钮2);
        QCOMPARE(box(编辑框3), text);
        QCOMPARE(w->editBox(编辑框3)->caretPosition(), 0);
        QCOMPARE(box(编辑框2), listing);
    }

    void removeSpaces_data() {
        QTest::addColumn<Button>("button");
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QByteArray>("stripped");
        QTest::newRow("按钮4") << 按钮4 << QByteArray("41 42 ") << QByteArray("4142");
        QTest::newRow("按钮3") << 按钮3 << QByteArray("41 42 ") << QByteArray("4142");
        QTest::newRow("no space: caret still to the start") << 按钮3 << QByteArray("4142") << QByteArray("4142");
        // A1 A1 is the full-width space in code page 936, and it is removed just as an ASCII space
        // is.
        QTest::newRow("full-width space") << 按钮4 << QByteArray("41\xA1\xA1" "42") << QByteArray("4142");
    }
    void removeSpaces() {
        QFETCH(Button, button);
        QFETCH(QByteArray, listing);
        QFETCH(QByteArray, stripped);
        setBox(编辑框2, listing);
        setBox(编辑框3, "keep");
        // The caret is put at the end with nothing selected, so the check that it is back at 0
        // shows the click moved it.
        w->editBox(编辑框2)->setSelection(w->editBox(编辑框2)->text().size(), 0);
        click(button);
        QCOMPARE(box(编辑框2), stripped);
        QCOMPARE(w->editBox(编辑框2)->caretPosition(), 0);
        QCOMPARE(box(编辑框3), QByteArray("keep"));
    }

    // "A\xD6\xD0" repeated runs to 20001 bytes, and truncating to 20000 drops the last D0. The
    // lone lead byte D6 at the end is then replaced by B, so the text survives the round trip; the
    // listing is 3 × 20000 = 60000 characters.
    void longText() {
        QByteArray source;
        while (source.size() < 20000) source += "A\xD6\xD0";
        source.truncate(20000);
        if (source.endsWith('\xD6')) source[source.size() - 1] = 'B';
        setBox(编辑框1, source);
        QCOMPARE(box(编辑框1).size(), 20000);
        click(按钮1);
        QCOMPARE(box(编辑框2).size(), 60000);
        QCOMPARE(w->editBox(编辑框2)->caretPosition(), 60000);
        click(按钮2);
        QCOMPARE(box(编辑框3), source);
    }

    // The boundary itself.
    void getEditTextChangesNothing() {
        setBox(编辑框1, "Hello");
        // This selects 3 characters from position 1 ("ell"), leaving the caret at 1 + 3 = 4;
        // reading the box must not disturb either.
        w->editBox(编辑框1)->setSelection(1, 3);
        QCOMPARE(box(编辑框1), QByteArray("Hello"));
        QCOMPARE(w->editBox(编辑框1)->selectedText(), QString("ell"));
        QCOMPARE(w->editBox(编辑框1)->caretPosition(), 4);
    }

    void setEditTextIsNotUndoable() {
        EditBox* b = w->editBox(编辑框1);
        setBox(编辑框1, "first");
        b->setFocus();
        QTest::keyClick(b, Qt::Key_End);
        QTest::keyClicks(b, "x");
        setBox(编辑框1, "second");
        // Writing a box's text puts the caret at 0 and clears any selection.
        QCOMPARE(b->caretPosition(), 0);
        QVERIFY(b->selectedText().isEmpty());
        // Ctrl+Z cannot bring back "firstx", because the write left nothing to undo.
        QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box(编辑框1), QByteArray("second"));
        // Writing the same content again still resets the caret.
        b->setSelection(3, 0);
        setBox(编辑框1, "second");
        QCOMPARE(b->caretPosition(), 0);
    }

    void appendEditText() {
        EditBox* b = w->editBox(编辑框2);
        setBox(编辑框2, "41 ");
        const Text t1("42 "), t2("\xD6\xD0");
        // The Texts are appended in order. The caret counts characters, not bytes: "41 42 " is 6
        // and 中 adds 1, giving 7 although 8 bytes were written.
        AppendEditText(*b, {std::cref(t1), std::cref(t2)});
        QCOMPARE(box(编辑框2), QByteArray("41 42 \xD6\xD0"));
        QCOMPARE(b->caretPosition(), 7);  // after the last text, counted in the box's characters
        QTest::keyClick(b, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box(编辑框2), QByteArray("41 42 \xD6\xD0"));
        // Appending an empty Text leaves the box unchanged.
        AppendEditText(*b, Text());
        QCOMPARE(box(编辑框2), QByteArray("41 42 \xD6\xD0"));
    }

    void bytesThatFormNoCharacter() {
        // A lead byte without its trail: shown as the decoder makes it, never a crash.
        setBox(编辑框3, "A\x81");
        QVERIFY(box(编辑框3).startsWith("A"));
        setBox(编辑框3, QByteArray());
        QCOMPARE(box(编辑框3), QByteArray());
    }
};

QTEST_MAIN(HandlersTest)
#include "handlers_test.moc"

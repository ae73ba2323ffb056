// What a user and the window see of the edit box: text in and out, caret,
// selection, keys, mouse, clipboard, undo, input methods, screen readers and
// pixels on the screen.
#include <QAccessible>
#include <QMimeData>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>

#include "qt/edit_box.h"
#include "words/language.h"

using marvek::EditBox;

namespace {

// Compared by exact equality in the frame test, so the box must paint this Base colour unchanged
// for that check to pass.
const QColor kFace(236, 233, 216);

// The main window's set-up in small: a 400 x 150 box on the face colour and
// a button to take the focus away.
struct Window {
    // Owns the box and the button through Qt parenting, so the raw pointers below are deleted with
    // it when a test's Window goes out of scope.
    QWidget top;
    EditBox* box;
    QPushButton* button;

    // The order matters: show, activate and focus come before processEvents, so that geometry,
    // layout and focus are settled before a test reads characterRect or sends keys. At 416 x 360
    // the window holds the box at (2, 2) and the button below it at y 200, so the two never
    // overlap.
    Window() {
        top.resize(416, 360);
        box = new EditBox(&top);
        box->setGeometry(2, 2, 400, 150);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, kFace);
        box->setPalette(pal);
        button = new QPushButton("b", &top);
        button->setGeometry(18, 200, 80, 20);
        top.show();
        // Makes the window active at once, because focus calls only take effect in an active
        // window; tests that depend on focus moving also wait with qWaitForWindowActive.
        QApplication::setActiveWindow(&top);
        box->setFocus();
        // Delivers the pending show, resize and focus events so that wrapping and caret geometry
        // exist before the first check.
        QCoreApplication::processEvents();
    }
};

// Builds a hex-dump-like text of the given number of bytes, each as two upper-case hex digits and
// a space, so the result has 3 * bytes characters. For example, i = 0 gives 0x41 as "41 ", i = 1
// gives 37 + 65 = 102 as "66 ", and i = 6 gives 287 & 0xFF = 31 as "1F ". The mask and the zero
// padding keep every piece exactly three characters, so offsets that are multiples of 3 always
// fall on a byte's first digit.
QString Listing(int bytes) {
    QString s;
    for (int i = 0; i < bytes; ++i) s += QString("%1 ").arg((i * 37 + 0x41) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// Visits every pixel and adds the predicate's bool as 0 or 1, so the result is the number of
// matching pixels.
int CountPixels(const QImage& img, const std::function<bool(QColor)>& pred) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += pred(img.pixelColor(x, y));
    return n;
}

// Grabs only the viewport, without the frame, so its pixel coordinates match the viewport
// coordinates that characterRect and caretRect use.
QImage Shot(EditBox* box) { return box->viewport()->grab().toImage(); }

// Position of the middle of a character, in viewport coordinates.
QPoint At(EditBox* box, qsizetype pos) { return box->characterRect(pos).center(); }

}  // namespace

// Each slot builds its own Window, so no widget state carries over between tests. The clipboard,
// the current language, the environment and the cursor flash time are shared by the whole process,
// though.
class EditBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textComesBackUnchanged_data();
    void textComesBackUnchanged();
    void setTextPutsCaretAtStartAndForgets();
    void appendTextPutsCaretAtEndAndFollows();
    void wrapsAtSpacesOrAnywhereInLongRuns_data();
    void wrapsAtSpacesOrAnywhereInLongRuns();
    void neverShowsScrollBars();
    void rewrapsOnResizeAndFontChange();
    void viewFollowsCaret_data();
    void viewFollowsCaret();
    void keys_data();
    void keys();
    void tabLeavesTheBox();
    void selectionHiddenWhileUnfocused();
    void mouseSelects();
    void clipboard();
    void contextMenu();
    void contextMenuFollowsTheLocale_data();
    void contextMenuFollowsTheLocale();
    void undoRedoTyping();
    void redoKeys_data();
    void redoKeys();
    void editsOfASelectionUndoInOneStep_data();
    void editsOfASelectionUndoInOneStep();
    void readOnlyTakesNoEdits();
    void inputMethodPreeditAndCommit();
    void accessibleText();
    void blackTextOnPaletteBackgroundInThinSunkenFrame();
    void largeListingStaysExact();
};

// Runs once before every other slot, so the steady caret applies to all pixel comparisons.
void EditBoxTest::initTestCase() {
    // Whatever font the platform offers; the Chinese come from a fallback.
    QApplication::setCursorFlashTime(0);  // a steady caret makes pixels repeatable
}

// The rows cover a null string, every line break form, surrogate pairs, control characters,
// Unicode line and paragraph separators, and a 1500-character listing.
void EditBoxTest::textComesBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << "AB";
    QTest::newRow("crlf lines") << "line 1\r\nline 2\r\n";
    QTest::newRow("lone lf and cr") << "a\nb\rc\r\r\n";
    QTest::newRow("chinese and astral") << QString::fromUtf8("中文\r\n😀 x");
    QTest::newRow("controls") << QString("tab\there\x01\x7F");
    QTest::newRow("unicode separators") << QString::fromUtf8("a\u2028b\u2029c");
    QTest::newRow("listing") << Listing(500);
}

// setText must keep every line break form as given; only paste converts breaks. After the exact
// round trip, the loop checks on-screen order for at most the first 40 characters.
void EditBoxTest::textComesBackUnchanged() {
    QFETCH(QString, text);
    Window w;
    w.box->setText(text);
    QCOMPARE(w.box->text(), text);
    // Every character is laid out on the line, one after the other.
    for (qsizetype i = 1; i < std::min<qsizetype>(text.size(), 40); ++i) {
        const QRect a = w.box->characterRect(i - 1), b = w.box->characterRect(i);
        // Only pairs on the same row are compared. The low half of a surrogate pair shares its
        // high half's glyph, and a CR may share its position with the LF after it, so neither is
        // required to advance.
        if (a.top() == b.top() && !text[i - 1].isHighSurrogate() && text[i - 1] != QLatin1Char('\r')) {
            QVERIFY2(b.left() > a.left(), qPrintable(QString("at %1").arg(i)));
        }
    }
    // Paints every row's text synchronously, including control characters and separators, before
    // the text is replaced.
    w.box->repaint();
    w.box->setText("x");
    // Appending twice checks both appending after non-empty text and that the two pieces are
    // joined without changes; the empty row must leave just "x".
    w.box->appendText(text);
    w.box->appendText(text);
    QCOMPARE(w.box->text(), "x" + text + text);
}

// setText must reset the caret, the selection, the scroll position and the undo history all
// together.
void EditBoxTest::setTextPutsCaretAtStartAndForgets() {
    Window w;
    // 9000 characters are far more than 150 pixels of height can show, so Ctrl+End is bound to
    // scroll and the typing leaves an undo step behind.
    w.box->setText(Listing(3000));
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.box, "typed");
    QVERIFY(w.box->firstVisibleLine() > 0);

    w.box->setText("new\r\ntext");
    QCOMPARE(w.box->caretPosition(), 0);
    QCOMPARE(w.box->selectedText(), QString());
    QCOMPARE(w.box->firstVisibleLine(), 0);
    QVERIFY(w.box->isCaretInView());
    QVERIFY(!w.box->isUndoAvailable());
    // Pressing Ctrl+Z proves that the history is really empty and not just reported as empty.
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "new\r\ntext");
}

void EditBoxTest::appendTextPutsCaretAtEndAndFollows() {
    Window w;
    w.box->setText("start ");
    // setSelection takes a start and a length: (0, 3) selects "sta", and the typed x replaces it,
    // giving "xrt ".
    w.box->setSelection(0, 3);
    QTest::keyClicks(w.box, "x");
    // The window's way of filling the listing: one short piece at a time.
    const QString listing = Listing(2000);
    // Every 3-character piece is exactly one byte of the listing, and there are 2000 appends; the
    // caret must follow the end on each one.
    for (qsizetype i = 0; i < listing.size(); i += 3) w.box->appendText(listing.mid(i, 3));
    QCOMPARE(w.box->text(), "xrt " + listing);
    QCOMPARE(w.box->caretPosition(), w.box->text().size());
    QCOMPARE(w.box->selectedText(), QString());
    QVERIFY(w.box->isCaretInView());
    QVERIFY(w.box->firstVisibleLine() > 0);
    // Appending is not undoable, and it takes the earlier typing with it.
    QVERIFY(!w.box->isUndoAvailable());
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "xrt " + listing);
    // An empty append still moves the caret to the end.
    w.box->setSelection(0, 0);
    w.box->appendText(QString());
    QCOMPARE(w.box->caretPosition(), w.box->text().size());
}

// The listing row (900 characters) has a space after every byte. The digit row (480 characters)
// and the Chinese row (240 characters) have no spaces at all, so they must break inside the run.
void EditBoxTest::wrapsAtSpacesOrAnywhereInLongRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("atSpaces");
    QTest::newRow("listing") << Listing(300) << true;
    QTest::newRow("digits without spaces") << QString("4142D6D0").repeated(60) << false;
    QTest::newRow("chinese without spaces") << QString::fromUtf8("十六进制转换工具").repeated(30) << false;
}

// Checks every line but the last: the line fits in the viewport, and the next line's first word
// would not have fitted on it.
void EditBoxTest::wrapsAtSpacesOrAnywhereInLongRuns() {
    QFETCH(QString, text);
    QFETCH(bool, atSpaces);
    Window w;
    w.box->setText(text);
    const int width = w.box->viewport()->width();
    QVERIFY(w.box->lineCount() > 3);
    for (qsizetype line = 0; line + 1 < w.box->lineCount(); ++line) {
        const qsizetype start = w.box->lineStart(line), next = w.box->lineStart(line + 1);
        QVERIFY(next > start);
        // When breaking at spaces, a line ends just after a space. The trailing spaces are stepped
        // over to find the last visible character, because a space may hang past the edge.
        qsizetype last = next - 1;
        if (atSpaces) {
            QCOMPARE(text[next - 1], QLatin1Char(' '));
            while (text[last] == QLatin1Char(' ')) --last;
        }
        const QString where = QString("line %1").arg(line);
        // The line's last character is inside the box, and the next line's
        // first word would not have fitted after it.
        QVERIFY2(w.box->characterRect(last).right() < width, qPrintable(where));
        // With spaces, wordEnd stops at the space that ends the next line's first word, which in
        // the listing is two hex digits.
        qsizetype wordEnd = next;
        while (atSpaces && text[wordEnd] != QLatin1Char(' ')) ++wordEnd;
        const int wordWidth = w.box->characterRect(wordEnd - 1).right() - w.box->characterRect(next).left();
        // A 6-pixel slack below the width is allowed.
        QVERIFY2(w.box->characterRect(next - 1).right() + wordWidth > width - 6, qPrintable(where));
    }
    // End stays on a wrapped line although its offset is the next line's start.
    w.box->setSelection(0, 0);
    const int top = w.box->caretRect().top();
    // End on a wrapped row gives the offset lineStart(1), which is also the next row's start. The
    // caret must still be drawn at the right of row 0, so the same offset is shown in two places
    // depending on how the caret got there.
    QTest::keyClick(w.box, Qt::Key_End);
    QCOMPARE(w.box->caretPosition(), w.box->lineStart(1));
    QCOMPARE(w.box->caretRect().top(), top);
    QVERIFY(w.box->caretRect().left() > width / 2);
    // Right from that position must move the drawn caret down to a lower row.
    QTest::keyClick(w.box, Qt::Key_Right);
    QVERIFY(w.box->caretRect().top() > top);
    // Home from there goes back to the same offset, but now the caret is drawn at the left of row
    // 1.
    QTest::keyClick(w.box, Qt::Key_Home);
    QCOMPARE(w.box->caretPosition(), w.box->lineStart(1));
    QCOMPARE(w.box->caretRect().left(), w.box->characterRect(w.box->lineStart(1)).left());
}

// 15000 characters at the end of the text would show a bar if any were allowed. Equal widths of
// the viewport and the contents rect prove that no space is kept for a vertical bar.
void EditBoxTest::neverShowsScrollBars() {
    Window w;
    w.box->setText(Listing(5000));
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w.box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!w.box->verticalScrollBar()->isVisible());
    QVERIFY(!w.box->horizontalScrollBar()->isVisible());
    QCOMPARE(w.box->viewport()->width(), w.box->contentsRect().width());
}

void EditBoxTest::rewrapsOnResizeAndFontChange() {
    Window w;
    const QString listing = Listing(2000);
    w.box->setText(listing);
    // Places the caret at offset 3000, the first digit of byte 1000 in the middle of the 6000
    // characters, so the view scrolls and top is past 0.
    w.box->setSelection(3000, 0);
    const qsizetype lines = w.box->lineCount();
    const qsizetype top = w.box->lineStart(w.box->firstVisibleLine());
    QVERIFY(top > 0);
    // Same fit rule as in the wrap test, read against the current viewport width so that it stays
    // valid after each change.
    auto fits = [&] {
        for (qsizetype line = 0; line + 1 < w.box->lineCount(); ++line) {
            qsizetype last = w.box->lineStart(line + 1) - 1;
            while (listing[last] == QLatin1Char(' ')) --last;
            if (w.box->characterRect(last).right() >= w.box->viewport()->width()) return false;
        }
        return true;
    };

    w.box->resize(200, 150);
    // Halving the width must give more than 1.5 times the lines, in integer arithmetic; for
    // example, 60 lines must become at least 91.
    QVERIFY(w.box->lineCount() > lines * 3 / 2);
    QVERIFY(fits());
    // The view keeps showing the same text at its top.
    const qsizetype first = w.box->firstVisibleLine();
    // The first visible line after rewrapping must be the one that contains the offset that headed
    // the view before.
    QVERIFY(w.box->lineStart(first) <= top && top < w.box->lineStart(first + 1));

    const qsizetype narrow = w.box->lineCount();
    QFont f = w.box->font();
    // Doubling the point size must rewrap again, while the text and the caret offset stay as they
    // were.
    f.setPointSizeF(f.pointSizeF() * 2);
    w.box->setFont(f);
    QVERIFY(w.box->lineCount() > narrow * 3 / 2);
    QVERIFY(fits());
    QCOMPARE(w.box->text(), listing);
    QCOMPARE(w.box->caretPosition(), 3000);
}

// Each row is a sequence of space-separated words, one key press per word, and whether the view
// must end up scrolled.
void EditBoxTest::viewFollowsCaret_data() {
    QTest::addColumn<QString>("keys");  // a word per key press
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("ctrl+end") << "ctrl+end" << true;
    QTest::newRow("ctrl+end, ctrl+home") << "ctrl+end ctrl+home" << false;
    // trimmed removes the trailing space so that split yields no empty word. In the next row the
    // down part keeps its space as the separator before the up words.
    QTest::newRow("down past the bottom") << QString("down ").repeated(20).trimmed() << true;
    QTest::newRow("down then up") << QString("down ").repeated(20) + QString("up ").repeated(20).trimmed() << false;
    QTest::newRow("page down") << "pgdown pgdown" << true;
    QTest::newRow("page down, page up") << "pgdown pgdown pgup pgup" << false;
    // Fifteen breaks typed at the start push the caret down fifteen rows, and the view is expected
    // to have scrolled to keep it.
    QTest::newRow("enter at the end") << QString("ctrl+home ") + QString("enter ").repeated(15).trimmed() << true;
    // 700 single steps right through the 3000-character listing.
    QTest::newRow("right along the text") << QString("right ").repeated(700).trimmed() << true;
}

void EditBoxTest::viewFollowsCaret() {
    QFETCH(QString, keys);
    QFETCH(bool, scrolled);
    Window w;
    // Listing(1000) is 3000 characters, many times what the 150-pixel viewport shows.
    w.box->setText(Listing(1000));
    // Words that match none of the checks below send no key. The view checks run after every
    // press, not just at the end.
    for (const QString& k : keys.split(' ')) {
        if (k == "ctrl+end") QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
        if (k == "ctrl+home") QTest::keyClick(w.box, Qt::Key_Home, Qt::ControlModifier);
        if (k == "down") QTest::keyClick(w.box, Qt::Key_Down);
        if (k == "up") QTest::keyClick(w.box, Qt::Key_Up);
        if (k == "right") QTest::keyClick(w.box, Qt::Key_Right);
        if (k == "pgdown") QTest::keyClick(w.box, Qt::Key_PageDown);
        if (k == "pgup") QTest::keyClick(w.box, Qt::Key_PageUp);
        if (k == "enter") QTest::keyClick(w.box, Qt::Key_Return);
        QVERIFY2(w.box->isCaretInView(), qPrintable(k));
        const QRect caret = w.box->caretRect();
        QVERIFY(caret.top() >= 0 && caret.bottom() < w.box->viewport()->height());
    }
    QCOMPARE(w.box->firstVisibleLine() > 0, scrolled);
}

// One key event per row: the starting text and caret, the key with its modifiers and event text,
// and then the expected text, caret and selection.
void EditBoxTest::keys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");  // text for a character key
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<QString>("selected");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // The offsets in two are a0 b1 c2 CR3 LF4 d5 e6 f7, length 8. Offset 4 falls between CR and
    // LF, and the caret is expected never to stop there.
    const QString two = "abc\r\ndef";
    // The offsets in astral are a0, the surrogate pair at 1 and 2, and b3, so 2 is never a valid
    // caret position.
    const QString astral = QString::fromUtf8("a😀b");
    // Right from 3 jumps over both CR and LF to 5, and Left from 5 jumps back to 3; Backspace and
    // Delete likewise remove the pair as one unit.
    QTest::newRow("right over crlf") << two << 3 << int(Qt::Key_Right) << none << "" << two << 5 << "";
    QTest::newRow("left over crlf") << two << 5 << int(Qt::Key_Left) << none << "" << two << 3 << "";
    QTest::newRow("backspace removes crlf") << two << 5 << int(Qt::Key_Backspace) << none << "" << "abcdef" << 3 << "";
    QTest::newRow("delete removes crlf") << two << 3 << int(Qt::Key_Delete) << none << "" << "abcdef" << 3 << "";
    QTest::newRow("right over surrogate pair") << astral << 1 << int(Qt::Key_Right) << none << "" << astral << 3 << "";
    QTest::newRow("backspace over surrogate pair") << astral << 3 << int(Qt::Key_Backspace) << none << "" << "ab" << 1 << "";
    // Return and keypad Enter both insert CRLF, so the caret moves from 1 to 3.
    QTest::newRow("enter inserts crlf") << "ab" << 1 << int(Qt::Key_Return) << none << "" << "a\r\nb" << 3 << "";
    QTest::newRow("keypad enter too") << "ab" << 1 << int(Qt::Key_Enter) << none << "" << "a\r\nb" << 3 << "";
    QTest::newRow("typing") << "ab" << 1 << int(Qt::Key_X) << none << "x" << "axb" << 2 << "";
    // Key code 0 with event text, as text arrives without a key code; the character must be
    // inserted from the event text alone.
    QTest::newRow("chinese typing") << "ab" << 2 << 0 << none << QString::fromUtf8("中") << QString::fromUtf8("ab中") << 3 << "";
    QTest::newRow("home") << two << 7 << int(Qt::Key_Home) << none << "" << two << 5 << "";
    QTest::newRow("end") << two << 0 << int(Qt::Key_End) << none << "" << two << 3 << "";
    QTest::newRow("ctrl+home") << two << 7 << int(Qt::Key_Home) << ctrl << "" << two << 0 << "";
    QTest::newRow("ctrl+end") << two << 1 << int(Qt::Key_End) << ctrl << "" << two << 8 << "";
    // Down from b at 1 goes to e at 6, which keeps the column; Up from f at 7 goes back to c at 2.
    QTest::newRow("down") << two << 1 << int(Qt::Key_Down) << none << "" << two << 6 << "";
    QTest::newRow("up") << two << 7 << int(Qt::Key_Up) << none << "" << two << 2 << "";
    QTest::newRow("shift+end selects") << two << 0 << int(Qt::Key_End) << shift << "" << two << 3 << "abc";
    // Shift+Down from 1 to 6 selects "bc", the CRLF and "d".
    QTest::newRow("shift+down selects the break") << two << 1 << int(Qt::Key_Down) << shift << "" << two << 6 << "bc\r\nd";
    QTest::newRow("shift+ctrl+end") << two << 2 << int(Qt::Key_End) << (shift | ctrl) << "" << two << 8 << "c\r\ndef";
    // Ctrl+Right from 0 stops at 4, the start of "bar", past the space; Ctrl+Left from 7 also ends
    // at 4.
    QTest::newRow("ctrl+right to next word") << "foo bar" << 0 << int(Qt::Key_Right) << ctrl << "" << "foo bar" << 4 << "";
    QTest::newRow("ctrl+left to word start") << "foo bar" << 7 << int(Qt::Key_Left) << ctrl << "" << "foo bar" << 4 << "";
    QTest::newRow("ctrl+a selects all") << two << 2 << int(Qt::Key_A) << ctrl << "" << two << 8 << two;
    // Tab, Escape and Ctrl+K carry control characters as event text, and none of them may be
    // inserted or move the caret.
    QTest::newRow("tab is not typed") << "ab" << 1 << int(Qt::Key_Tab) << none << "\t" << "ab" << 1 << "";
    QTest::newRow("escape is not typed") << "ab" << 1 << int(Qt::Key_Escape) << none << "\x1b" << "ab" << 1 << "";
    QTest::newRow("ctrl+letter is not typed") << "ab" << 1 << int(Qt::Key_K) << ctrl << "\x0b" << "ab" << 1 << "";
}

void EditBoxTest::keys() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);
    QFETCH(QString, selected);
    Window w;
    w.box->setText(text);
    w.box->setSelection(caret, 0);
    // The event is built by hand so that the typed column alone decides the event text, whatever
    // the keyboard layout. Only a press is sent, with no release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), typed);
    QApplication::sendEvent(w.box, &press);
    QCOMPARE(w.box->text(), after);
    QCOMPARE(w.box->caretPosition(), caretAfter);
    QCOMPARE(w.box->selectedText(), selected);
}

void EditBoxTest::tabLeavesTheBox() {
    Window w;
    // Focus only moves in an active window, so the test waits for the window manager first.
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    w.box->setFocus();
    w.box->setText("ab");
    // Tab must move the focus on to the button instead of inserting a tab, and Backtab from the
    // button returns it.
    QTest::keyClick(w.box, Qt::Key_Tab);
    QCOMPARE(w.box->text(), "ab");
    QVERIFY(w.button->hasFocus());
    QTest::keyClick(w.button, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(w.box->hasFocus());
}

void EditBoxTest::selectionHiddenWhileUnfocused() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    w.box->setFocus();
    w.box->setText("selected text\r\nmore");
    // Selects "selected"; its highlight is found by pixels that exactly match the palette's
    // Highlight colour.
    w.box->setSelection(0, 8);
    const QColor highlight = w.box->palette().color(QPalette::Highlight);
    auto highlighted = [&] { return CountPixels(Shot(w.box), [&](QColor c) { return c == highlight; }); };
    QVERIFY(highlighted() > 20);
    w.button->setFocus();
    // Without focus, no pixel may show the highlight, even though the selection is still there.
    QCOMPARE(highlighted(), 0);
    QCOMPARE(w.box->selectedText(), "selected");  // hidden, not dropped
    w.box->setFocus();
    QVERIFY(highlighted() > 20);
}

void EditBoxTest::mouseSelects() {
    Window w;
    // The offsets are "foo bar baz" at 0 to 10, CR at 11, LF at 12 and "second line" at 13 to 23,
    // so the length is 24.
    const QString text = "foo bar baz\r\nsecond line";
    w.box->setText(text);
    QWidget* vp = w.box->viewport();
    // A click puts the caret where it lands.
    QTest::mouseClick(vp, Qt::LeftButton, {}, w.box->characterRect(13).topLeft() + QPoint(1, 3));
    QCOMPARE(w.box->caretPosition(), 13);
    // Dragging selects.
    QTest::mousePress(vp, Qt::LeftButton, {}, w.box->characterRect(4).topLeft() + QPoint(1, 3));
    QTest::mouseMove(vp, w.box->characterRect(7).topLeft() + QPoint(1, 3));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, w.box->characterRect(7).topLeft() + QPoint(1, 3));
    QCOMPARE(w.box->selectedText(), "bar");
    // Shift+click extends from the anchor.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, w.box->characterRect(11).topLeft() + QPoint(0, 3));
    QCOMPARE(w.box->selectedText(), "bar baz");
    // A double click selects the word under the pointer.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, At(w.box, 9));
    QCOMPARE(w.box->selectedText(), "baz");
    QTest::mouseDClick(vp, Qt::LeftButton, {}, At(w.box, 20));
    QCOMPARE(w.box->selectedText(), "line");
    // A click below the last line goes to the end of the text.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(vp->width() - 3, vp->height() - 3));
    QCOMPARE(w.box->caretPosition(), text.size());
}

void EditBoxTest::clipboard() {
    Window w;
    QClipboard* cb = QGuiApplication::clipboard();
    w.box->setText("one\r\ntwo");
    // Selects offsets 1 to 7, that is "ne", the CRLF and "tw". The copy holds a bare LF, so CRLF
    // becomes LF on the way to the clipboard.
    w.box->setSelection(1, 6);
    QTest::keyClick(w.box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(cb->text(), "ne\ntw");
    // Cut leaves "o" + "o" with the caret at the cut point, 1; the paste then restores the text
    // and puts the caret at 1 + 6 = 7.
    QTest::keyClick(w.box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "oo");
    QCOMPARE(w.box->caretPosition(), 1);
    QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "one\r\ntwo");
    QCOMPARE(w.box->caretPosition(), 7);
    // Any line break that arrives from outside becomes the box's own.
    cb->setText("a\nb\rc\r\nd\r\r\ne\n\r");
    w.box->setText(QString());
    w.box->paste();
    QCOMPARE(w.box->text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n");
    cb->setText("a\nb\rc\r\nd");
    w.box->setText(QString());
    w.box->paste();
    QCOMPARE(w.box->text(), "a\r\nb\r\nc\r\nd");
    // Without a selection copy and cut leave the clipboard and the text alone.
    w.box->copy();
    w.box->cut();
    QCOMPARE(cb->text(), "a\nb\rc\r\nd");
    QCOMPARE(w.box->text(), "a\r\nb\r\nc\r\nd");
    // What was copied stays as it was while the selection moves and the text changes.
    w.box->setSelection(3, 3);
    w.box->copy();
    // Replacing "a" with Q changes the text after the copy; the clipboard must still hold "b\n".
    w.box->setSelection(0, 1);
    QTest::keyClicks(w.box, "Q");
    QCOMPARE(cb->text(), "b\n");
    // Selects Q and its CRLF, so the copy gives "Q\n"; setText afterwards leaves the clipboard
    // alone.
    w.box->setSelection(0, 3);
    w.box->copy();
    w.box->setText("new");
    QCOMPARE(cb->text(), "Q\n");
}

void EditBoxTest::contextMenu() {
    // English labels make the names below readable. The language is process-wide, so it is set
    // back at the end of the test.
    marvek::SetCurrentLanguage(marvek::Language::English);
    Window w;
    w.box->setText("alpha beta");
    QGuiApplication::clipboard()->setText("clip");
    // Cuts the shortcut after the tab and removes the '&' mnemonic, so that "&Undo\tCtrl+Z"
    // becomes "Undo"; a trailing "-" marks a disabled action.
    auto names = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) {
            if (!a->isSeparator()) out << a->text().section('\t', 0, 0).remove('&') + (a->isEnabled() ? "" : "-");
        }
        return out;
    };
    // The caller owns the returned menu, so it is held in a unique_ptr and replaced with reset.
    std::unique_ptr<QMenu> menu(w.box->createStandardContextMenu());
    // With no selection, Cut, Copy and Delete are disabled; Paste is enabled because the clipboard
    // holds "clip"; Undo and Redo are disabled because setText leaves no history.
    QCOMPARE(names(menu.get()),
             (QStringList{"Undo-", "Redo-", "Cut-", "Copy-", "Paste", "Delete-", "Select All"}));

    w.box->setSelection(0, 5);
    menu.reset(w.box->createStandardContextMenu());
    QCOMPARE(names(menu.get()), (QStringList{"Undo-", "Redo-", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    // The actions are found by their object names, which do not change with the language, unlike
    // the labels.
    menu->findChild<QAction*>("edit-delete")->trigger();
    QCOMPARE(w.box->text(), " beta");
    // A fresh menu is needed because an action's enabled state is read when the menu is built;
    // after the delete, Undo must be enabled.
    menu.reset(w.box->createStandardContextMenu());
    QVERIFY(menu->findChild<QAction*>("edit-undo")->isEnabled());
    menu->findChild<QAction*>("select-all")->trigger();
    QCOMPARE(w.box->selectedText(), " beta");
    menu->findChild<QAction*>("edit-undo")->trigger();
    QCOMPARE(w.box->text(), "alpha beta");

    // A read-only box offers only what leaves its text alone.
    w.box->setReadOnly(true);
    w.box->setSelection(0, 5);
    menu.reset(w.box->createStandardContextMenu());
    QCOMPARE(names(menu.get()), (QStringList{"Undo-", "Redo-", "Cut-", "Copy", "Paste-", "Delete-", "Select All"}));
    w.box->setReadOnly(false);

    // The menu opens on a right click.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(10, 5), w.box->viewport()->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(w.box->viewport(), &ev);
    // QTRY_VERIFY keeps processing events and retrying until the popup appears or the wait times
    // out.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    // Closed so that the popup does not stay open into later tests.
    QApplication::activePopupWidget()->close();
    // Same language value as the one contextMenuFollowsTheLocale sets back after each of its rows.
    marvek::SetCurrentLanguage(marvek::Language::SimplifiedChinese);
}

// Each row sets one environment variable and lists the full labels expected, including mnemonic
// and shortcut. A German locale is expected to give English labels, and the C locale to give
// Simplified Chinese.
void EditBoxTest::contextMenuFollowsTheLocale_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QStringList>("texts");
    const QStringList hans{"撤销(&U)\tCtrl+Z", "重做(&R)\tCtrl+Shift+Z", "剪切(&T)\tCtrl+X", "复制(&C)\tCtrl+C",
                           "粘贴(&P)\tCtrl+V", "删除(&D)", "全选(&A)\tCtrl+A"};
    const QStringList hant{"復原(&U)\tCtrl+Z", "重做(&R)\tCtrl+Shift+Z", "剪下(&T)\tCtrl+X", "複製(&C)\tCtrl+C",
                           "貼上(&P)\tCtrl+V", "刪除(&D)", "全選(&A)\tCtrl+A"};
    const QStringList en{"&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                         "&Paste\tCtrl+V", "&Delete", "Select &All\tCtrl+A"};
    QTest::newRow("LANG zh_CN, not installed") << QByteArray("LANG") << QByteArray("zh_CN.UTF-8") << hans;
    QTest::newRow("LC_MESSAGES zh_HK") << QByteArray("LC_MESSAGES") << QByteArray("zh_HK.UTF-8") << hant;
    QTest::newRow("LANGUAGE zh_TW first") << QByteArray("LANGUAGE") << QByteArray("zh_TW:en") << hant;
    const QStringList ja{"元に戻す(&U)\tCtrl+Z", "やり直す(&R)\tCtrl+Shift+Z", "切り取り(&T)\tCtrl+X", "コピー(&C)\tCtrl+C",
                         "貼り付け(&P)\tCtrl+V", "削除(&D)", "すべてを選択(&A)\tCtrl+A"};
    const QStringList ko{"실행 취소(&U)\tCtrl+Z", "다시 실행(&R)\tCtrl+Shift+Z", "잘라내기(&T)\tCtrl+X", "복사(&C)\tCtrl+C",
                         "붙여넣기(&P)\tCtrl+V", "삭제(&D)", "모두 선택(&A)\tCtrl+A"};
    QTest::newRow("LANG en_US") << QByteArray("LANG") << QByteArray("en_US.UTF-8") << en;
    QTest::newRow("LANG de_DE") << QByteArray("LANG") << QByteArray("de_DE.UTF-8") << en;
    QTest::newRow("LANG ja_JP") << QByteArray("LANG") << QByteArray("ja_JP.UTF-8") << ja;
    QTest::newRow("LANGUAGE ko first") << QByteArray("LANGUAGE") << QByteArray("ko:en") << ko;
    QTest::newRow("LC_ALL C") << QByteArray("LC_ALL") << QByteArray("C.UTF-8") << hans;
}

void EditBoxTest::contextMenuFollowsTheLocale() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, texts);
    // The variables that this test clears and sets; saved holds their values to put back
    // afterwards.
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved[4];
    // qgetenv gives a null QByteArray for an unset variable, so the restore below can tell unset
    // apart from set but empty.
    for (int i = 0; i < 4; ++i) saved[i] = qgetenv(names[i]);
    // Clears all four so that only the row's variable, plus any LANG added below, decides the
    // language.
    for (const char* name : names) qunsetenv(name);
    // LANGUAGE counts only beside a locale other than C, as with gettext.
    if (variable == "LANGUAGE") qputenv("LANG", "de_DE.UTF-8");
    qputenv(variable.constData(), locale);
    // As the program does at its start.
    marvek::SetCurrentLanguage(marvek::MessagesLanguage(std::getenv));
    Window w;
    // The menu takes its labels when it is created, so the language can be set back straight
    // afterwards without changing them.
    std::unique_ptr<QMenu> menu(w.box->createStandardContextMenu());
    marvek::SetCurrentLanguage(marvek::Language::SimplifiedChinese);
    QStringList got;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) got << a->text();
    }
    // Restored before QCOMPARE, because a failing QCOMPARE returns from the function and would
    // skip the restore.
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull()) qunsetenv(names[i]); else qputenv(names[i], saved[i]);
    }
    QCOMPARE(got, texts);
}

void EditBoxTest::redoKeys_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::newRow("ctrl+y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
    QTest::newRow("ctrl+shift+z") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
}

void EditBoxTest::redoKeys() {
    QFETCH(int, modifiers);
    QFETCH(int, key);
    Window w;
    // The whole word typed by keyClicks is a single undo step, so one Ctrl+Z empties the box
    // again.
    QTest::keyClicks(w.box, "typed");
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "");
    // Both redo shortcuts must bring the typed word back.
    QTest::keyClick(w.box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.box->text(), "typed");
}

void EditBoxTest::undoRedoTyping() {
    Window w;
    w.box->setText("base");
    // Puts the caret at 4, after "base".
    w.box->setSelection(4, 0);
    // " one", Return and "two" together form one undo step; the Return does not split it.
    QTest::keyClicks(w.box, " one");
    QTest::keyClick(w.box, Qt::Key_Return);
    QTest::keyClicks(w.box, "two");
    QTest::keyClick(w.box, Qt::Key_Left);  // moving the caret ends one undo step
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    // After "two" the text is "base one\r\ntwo", 13 characters. Left puts the caret at 12, and the
    // two backspaces remove w and t.
    QCOMPARE(w.box->text(), "base one\r\no");

    // The first Ctrl+Z restores both backspaces together and the caret at 12; the second removes
    // all the typing, back to "base".
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "base one\r\ntwo");
    QCOMPARE(w.box->caretPosition(), 12);
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "base");
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);  // nothing older: setText is not undoable
    QCOMPARE(w.box->text(), "base");
    // The first redo brings back the typing and the second brings back the backspaces; after that
    // nothing is left to redo.
    w.box->redo();
    QCOMPARE(w.box->text(), "base one\r\ntwo");
    w.box->redo();
    QCOMPARE(w.box->text(), "base one\r\no");
    QVERIFY(!w.box->isRedoAvailable());
    // Typing replacing a selection comes back whole.
    w.box->setSelection(0, 4);
    QTest::keyClicks(w.box, "B");
    w.box->undo();
    QCOMPARE(w.box->text(), "base one\r\no");
    QCOMPARE(w.box->selectedText(), "base");
}

// Each of these is one step of its own, also right after typing: Ctrl+Z
// takes it back whole and leaves the typing before it, the next Ctrl+Z
// takes the typing.
void EditBoxTest::editsOfASelectionUndoInOneStep_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("after");
    // The selection is "two" at 4 to 7. A paste converts LF to CRLF, while cut, Backspace and
    // Delete leave two spaces; a drop at offset 0 inserts before "one" and leaves "two" in place.
    QTest::newRow("paste") << "paste" << "one x\r\ny three";
    QTest::newRow("cut") << "cut" << "one  three";
    QTest::newRow("backspace") << "backspace" << "one  three";
    QTest::newRow("delete") << "delete" << "one  three";
    QTest::newRow("drop") << "drop" << "x\r\nyone two three";
}

void EditBoxTest::editsOfASelectionUndoInOneStep() {
    QFETCH(QString, how);
    QFETCH(QString, after);
    Window w;
    // Typing the last "e" creates one typing step just before the edit under test.
    w.box->setText("one two thre");
    w.box->setSelection(12, 0);
    QTest::keyClicks(w.box, "e");
    QGuiApplication::clipboard()->setText("x\ny");
    w.box->setSelection(4, 3);
    if (how == "paste") {
        QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "cut") {
        QTest::keyClick(w.box, Qt::Key_X, Qt::ControlModifier);
    } else if (how == "backspace") {
        QTest::keyClick(w.box, Qt::Key_Backspace);
    } else if (how == "delete") {
        QTest::keyClick(w.box, Qt::Key_Delete);
    } else {
        // Dropped from another program at the start of the text.
        QMimeData data;
        data.setText("x\ny");
        // Two pixels below the top-left corner of the first character, which places the drop at
        // offset 0.
        const QPoint at = w.box->characterRect(0).topLeft() + QPoint(0, 2);
        // The drag enter must be accepted first, or the drop that follows is not taken.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.box->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.box->viewport(), &drop);
        QVERIFY(drop.isAccepted());
    }
    QCOMPARE(w.box->text(), after);
    // Two undos must give two separate steps: the edit, then the typed "e"; two redos must bring
    // both back.
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "one two three");
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.box->text(), "one two thre");
    w.box->redo();
    w.box->redo();
    QCOMPARE(w.box->text(), after);
}

void EditBoxTest::readOnlyTakesNoEdits() {
    Window w;
    w.box->setText("fixed");
    // The input method query must report the read-only flag both before and after it is set.
    QVERIFY(!w.box->inputMethodQuery(Qt::ImReadOnly).toBool());
    w.box->setReadOnly(true);
    QVERIFY(w.box->inputMethodQuery(Qt::ImReadOnly).toBool());
    QGuiApplication::clipboard()->setText("clip");
    // Typing, paste and Backspace all reach the box and must all be ignored.
    QTest::keyClicks(w.box, "ab");
    QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QMimeData data;
    data.setText("dropped");
    // A read-only box must refuse the drag at the enter event.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.box->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(w.box->text(), "fixed");
    // The program itself still writes it.
    w.box->appendText("!");
    QCOMPARE(w.box->text(), "fixed!");
}

void EditBoxTest::inputMethodPreeditAndCommit() {
    Window w;
    w.box->setText("ab");
    w.box->setSelection(1, 0);
    QVERIFY(w.box->inputMethodQuery(Qt::ImEnabled).toBool());
    const QRect before = w.box->caretRect();
    const QImage plain = Shot(w.box);

    // A five-character preedit with its cursor attribute at 5, the end of the preedit, and shown
    // (length 1).
    QInputMethodEvent preedit(QString::fromUtf8("zhong"), {{QInputMethodEvent::Cursor, 5, 1, QVariant()}});
    QApplication::sendEvent(w.box, &preedit);
    QCOMPARE(w.box->text(), "ab");  // composing text is shown, not yet part of the text
    // The caret moves to the end of the preedit shown, more than 10 pixels to the right.
    QVERIFY(w.box->caretRect().left() > before.left() + 10);
    QVERIFY(Shot(w.box) != plain);
    const QRect imRect = w.box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Input methods get the caret in the box's own coordinates, so the viewport rectangle is
    // shifted by the viewport's position.
    QCOMPARE(imRect, w.box->caretRect().translated(w.box->viewport()->pos()));

    QInputMethodEvent commit;
    // Committing replaces the preedit with one character at offset 1, leaving the caret after it
    // at 2, on the same row.
    commit.setCommitString(QString::fromUtf8("中"));
    QApplication::sendEvent(w.box, &commit);
    QCOMPARE(w.box->text(), QString::fromUtf8("a中b"));
    QCOMPARE(w.box->caretPosition(), 2);
    QCOMPARE(w.box->caretRect().top(), before.top());
    QCOMPARE(w.box->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("a中b"));
    QCOMPARE(w.box->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    // The commit is undone as one step.
    w.box->undo();
    QCOMPARE(w.box->text(), "ab");
}

void EditBoxTest::accessibleText() {
    Window w;
    w.box->setText("one\r\ntwo");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.box);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::EditableText);
    QVERIFY(a->state().editable && a->state().multiLine);
    QCOMPARE(a->text(QAccessible::Value), "one\r\ntwo");
    QAccessibleTextInterface* t = a->textInterface();
    QVERIFY(t);
    // CR and LF count as two characters, so "one\r\ntwo" has 8.
    QCOMPARE(t->characterCount(), 8);
    // The end is exclusive: 5 to 8 is "two".
    QCOMPARE(t->text(5, 8), "two");
    // Selection number 0 from 1 to 3 selects "ne", and the cursor is reported at the selection's
    // end, 3.
    t->setSelection(0, 1, 3);
    QCOMPARE(w.box->selectedText(), "ne");
    int s = -1, e = -1;
    t->selection(0, &s, &e);
    QCOMPARE(s, 1);
    QCOMPARE(e, 3);
    QCOMPARE(t->cursorPosition(), 3);
    // Offset 6 lies in the second row, and the row is returned without its line break.
    QCOMPARE(t->textAtOffset(6, QAccessible::LineBoundary, &s, &e), "two");
    QVERIFY(t->characterRect(5).isValid());
    QAccessibleEditableTextInterface* edit = a->editableTextInterface();
    QVERIFY(edit);
    // Inserting at 8, the text length, appends at the end.
    edit->insertText(8, "!");
    QCOMPARE(w.box->text(), "one\r\ntwo!");
}

void EditBoxTest::blackTextOnPaletteBackgroundInThinSunkenFrame() {
    Window w;
    QCOMPARE(w.box->frameShape(), QFrame::StyledPanel);
    QCOMPARE(w.box->frameShadow(), QFrame::Sunken);
    QCOMPARE(w.box->lineWidth(), 1);
    QVERIFY(w.box->inherits("marvek::EditBox"));
    // Moving the focus away keeps the caret out of the picture, and any selection highlight with
    // it.
    w.button->setFocus();  // no caret in the picture
    // The block characters give solid black areas, enough for more than 30 black pixels with any
    // font.
    w.box->setText(QString::fromUtf8("████ 中文"));
    const QImage img = Shot(w.box);
    // A pixel near the bottom-right corner, well past the short text, must show the Base colour
    // set in Window.
    QCOMPARE(img.pixelColor(img.width() - 5, img.height() - 5), kFace);
    QVERIFY(CountPixels(img, [](QColor c) { return c == QColor(Qt::black); }) > 30);
}

// The large-text machinery, checked for results rather than speed.
void EditBoxTest::largeListingStaysExact() {
    Window w;
    // 200000 bytes make 600000 characters.
    const QString listing = Listing(200000);
    w.box->setText(listing);
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.box->caretPosition(), listing.size());
    QVERIFY(w.box->isCaretInView());
    // 300000 is a multiple of 3, so the caret lands on a byte's first digit. After typing XY and
    // one Backspace, only X is left there.
    w.box->setSelection(listing.size() / 2, 0);
    QTest::keyClicks(w.box, "XY");
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QString expected = listing;
    expected.insert(listing.size() / 2, "X");
    QCOMPARE(w.box->text(), expected);
    QTest::keyClick(w.box, Qt::Key_Home, Qt::ControlModifier);
    // One character at the start must still leave Ctrl+End at the true end, one past the earlier
    // expected length.
    QTest::keyClick(w.box, Qt::Key_X);
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.box->caretPosition(), expected.size() + 1);
    QVERIFY(w.box->isCaretInView());
}

// Generates main, which creates the application object and runs each private slot in declaration
// order, with the _data slots supplying rows.
QTEST_MAIN(EditBoxTest)
#include "edit_box_test.moc"

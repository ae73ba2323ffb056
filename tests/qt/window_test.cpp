// The main window as built from its description: settings, geometry, stacking, keys, docking.
#include <QApplication>
#include <QScreen>
#include <QStringEncoder>
#include <QtTest>

#include "core/text.h"
#include "qt/edit_box.h"
#include "tests/support/edit_text.h"
#include "qt/main_window.h"
#include "qt/push_button.h"
#include "qt/status_bar.h"
#include "window/window_description.h"
#include "window/window_logic.h"
#include "tests/support/window_fixture.h"

using namespace marvek;

namespace {

// Gives "(none)" for a null widget, so a focus comparison with no focused widget fails with a
// readable name instead of dereferencing null.
QString Name(const QWidget* w) { return w ? w->objectName() : QStringLiteral("(none)"); }

// The window's state at the first caption change that is not the described one. The defaults are
// values createdWhileHidden rejects (visible true, panes -1), so a snapshot that is never filled
// fails there.
struct CreatedSnapshot {
    bool seen = false;
    bool visible = true;
    QString caption;
    bool simpleMode = false;
    int panes = -1;
    QString captionWhenShown;
};
// Shared by the spy and the tests; init resets it before each window is opened.
CreatedSnapshot g_snapshot;

// Watches every main window that is built: what it is like when its created handler makes its
// first visible change, the caption, and the caption it has when it is first shown.
class CreatedSpy : public QObject {
public:
    // Installed on the application, so it sees every event of every object; only MainWindow events
    // get past the cast. The first event of a window records its caption and connects once. It
    // always returns false, so no event is swallowed.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<MainWindow*>(o);
        if (!w) return false;
        if (!watched_.contains(w)) {
            watched_.insert(w);
            g_snapshot.caption = w->windowTitle();
            // The direct connection runs the lambda inside setWindowTitle, while the created
            // handler is still running. That lets it see the window as the handler leaves it, not
            // as it is after the event loop has run.
            connect(w, &QWidget::windowTitleChanged, w, [w](const QString& title) {
                if (g_snapshot.seen) return;
                // "Tolvane" is the described caption, set while building. It only updates the
                // recorded caption; the first other title marks the handler.
                if (title == QStringLiteral("Tolvane")) {
                    g_snapshot.caption = title;
                    return;
                }
                // The created handler's caption: the handler runs now.
                g_snapshot.seen = true;
                g_snapshot.visible = w->isVisible();
                g_snapshot.simpleMode = w->状态条1()->isSimpleMode();
                g_snapshot.panes = w->状态条1()->paneCount();
            }, Qt::DirectConnection);
        }
        // Only the first Show counts: later shows, such as restoring after minimising, would
        // overwrite it otherwise.
        if (e->type() == QEvent::Show && g_snapshot.captionWhenShown.isEmpty()) g_snapshot.captionWhenShown = w->windowTitle();
        return false;
    }

    // A new window can be allocated at the address of a destroyed one. Without clearing, its first
    // event would be taken as already watched, and nothing would be recorded.
    void forget() { watched_.clear(); }

private:
    // Holds addresses only; they are compared, never dereferenced.
    QSet<QObject*> watched_;
};
CreatedSpy g_createdSpy;

}  // namespace

// Each test slot gets a freshly opened window w; c() looks a control up by its name.
class WindowTest : public test::WindowFixture {
    Q_OBJECT
    QWidget* c(const char* name) const { return w->control(name); }

private slots:
    // The spy must be installed before openWindow. Installed later, it would miss the window's
    // first events and the created handler, and createdWhileHidden would find nothing seen.
    void init() {
        g_snapshot = {};
        g_createdSpy.forget();
        qApp->installEventFilter(&g_createdSpy);
        openWindow();
    }
    void cleanup() {
        closeWindow();
        qApp->removeEventFilter(&g_createdSpy);
    }

    // The description lists the controls in the reverse of the stacking order that stacking()
    // expects: 按钮4 first, 编辑框1 last.
    void description() {
        const WindowDescription& d = MainWindowDescription();
        QCOMPARE(QString::fromUtf8(d.window.name.data(), d.window.name.size()), QString("MainWindow"));
        const char* names[] = {"按钮4", "按钮3", "状态条1", "按钮2", "按钮1", "编辑框3", "编辑框2", "编辑框1"};
        QCOMPARE(d.controls.size(), std::size(names));
        for (std::size_t i = 0; i < d.controls.size(); ++i)
            QCOMPARE(QString::fromUtf8(d.controls[i].name.data(), d.controls[i].name.size()), QString::fromUtf8(names[i]));
        QCOMPARE(d.window.caption, std::string_view("Tolvane"));
        QCOMPARE(d.window.design.width, 416);
        QCOMPARE(d.window.design.height, 552);
        QVERIFY(!d.window.maximiseButton);
        QVERIFY(d.window.dragByBackground);
        // Only the first button is the default one.
        for (const char* n : {"按钮4", "按钮3", "按钮2"}) QVERIFY(!FindEntry(n)->DefaultButton());
        QVERIFY(FindEntry("按钮1")->DefaultButton());
    }

    // cp936Bytes counts bytes in code page 936: each Chinese character and each arrow takes two,
    // and a space or '=' takes one. For 按钮1 that is 2+1+4+5+2+4+2+5+8+1+2 = 36. 按钮2 has six spaces
    // after the second "==" where 按钮1 has five, so it is 37. "去空格" is 3×2 = 6.
    void longCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("cp936Bytes");
        QTest::newRow("按钮1") << "按钮1" << QString::fromUtf8("\u2191 文本     ==转换==     十六进制 \u2193") << 36;
        QTest::newRow("按钮2") << "按钮2" << QString::fromUtf8("\u2191 十六进制     ==转换==      文本 \u2193") << 37;
        QTest::newRow("按钮3") << "按钮3" << QString::fromUtf8("去空格") << 6;
        QTest::newRow("按钮4") << "按钮4" << QString::fromUtf8("去空格") << 6;
    }
    void longCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, cp936Bytes);
        // A control that is not a QPushButton casts to null, and the QVERIFY stops the row.
        auto* button = qobject_cast<QPushButton*>(w->control(name.toStdString()));
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QStringEncoder cp936("CP936");
        QCOMPARE(QByteArray(cp936(caption)).size(), cp936Bytes);
        QCOMPARE(button->isDefault(), name == "按钮1");
    }

    // Client coordinates. The edit boxes are 150 high, at y 2, 177 and 354. The button rows sit in
    // the gaps: 2+150+3 = 155 and 155+20+2 = 177.
    void geometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("按钮4") << "按钮4" << QRect(320, 155, 72, 20);
        QTest::newRow("按钮3") << "按钮3" << QRect(320, 332, 72, 20);
        QTest::newRow("按钮2") << "按钮2" << QRect(18, 332, 280, 20);
        QTest::newRow("按钮1") << "按钮1" << QRect(18, 155, 280, 20);
        QTest::newRow("编辑框3") << "编辑框3" << QRect(2, 354, 400, 150);
        QTest::newRow("编辑框2") << "编辑框2" << QRect(2, 177, 400, 150);
        QTest::newRow("编辑框1") << "编辑框1" << QRect(2, 2, 400, 150);
    }
    void geometry() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QWidget* control = w->control(name.toStdString());
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), w);
        QCOMPARE(control->geometry(), rect);
        QVERIFY(control->isVisible());
        QVERIFY(control->isEnabled());
    }

    // The described size is the outer frame, so the client size depends on the platform's margins.
    // With margins of 8, 31, 8 and 8, it would be 400×513.
    void windowFrame() {
        // The outer rectangle, frame included, is the described one, centred; the client area
        // is what the platform's frame leaves of it.
        QCOMPARE(w->frameGeometry().size(), QSize(416, 552));
        const QMargins m = w->windowHandle()->frameMargins();
        QCOMPARE(w->size(), QSize(416 - m.left() - m.right(), 552 - m.top() - m.bottom()));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->frameGeometry().topLeft(), StartPosition(QGuiApplication::primaryScreen()->size()));
        // The logic reports the outer width, 416, not the client width.
        QCOMPARE(w->logic().GetWindowWidth(), 416);
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(f & Qt::WindowMinimizeButtonHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(f & Qt::WindowSystemMenuHint);
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(!w->parentWidget());
    }

    // The rows follow ((screen width − 416) / 2, (screen height − 552) / 2) with C++ integer
    // division. For 1024×768 that gives 608/2 = 304 and 216/2 = 108. For 1023, 607/2 = 303. A
    // height of 551 gives −1/2 = 0. Negative results stand unclamped: 100×100 gives −158 and −226.
    void startPosition_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(304, 108);
        QTest::newRow("1366x768") << QSize(1366, 768) << QPoint(475, 108);
        QTest::newRow("odd width truncates") << QSize(1023, 768) << QPoint(303, 108);
        QTest::newRow("-1/2 truncates toward zero") << QSize(1024, 551) << QPoint(304, 0);
        QTest::newRow("640x480 not clamped") << QSize(640, 480) << QPoint(112, -36);
        QTest::newRow("tiny screen") << QSize(100, 100) << QPoint(-158, -226);
    }
    void startPosition() {
        QFETCH(QSize, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(StartPosition(screen), expected);
    }

    // Child widgets that are windows of their own are skipped, since only controls stack inside
    // the client area.
    void stacking() {
        // The children list runs from the bottom of the z-order to the top.
        QStringList order;
        for (QObject* o : w->children())
            if (auto* widget = qobject_cast<QWidget*>(o); widget && !widget->isWindow()) order << Name(widget);
        QCOMPARE(order, QStringList({"编辑框1", "编辑框2", "编辑框3", "按钮1", "按钮2", "状态条1", "按钮3", "按钮4"}));
    }

    // The created handler ran before the window was shown. At that point it still had the
    // described caption "Tolvane" and a simple status bar with no panes, and "Marvek" was in place
    // by the first Show.
    void createdWhileHidden() {
        QVERIFY(g_snapshot.seen);
        QVERIFY(!g_snapshot.visible);
        QCOMPARE(g_snapshot.caption, QString("Tolvane"));
        QVERIFY(g_snapshot.simpleMode);
        QCOMPARE(g_snapshot.panes, 0);
        QCOMPARE(g_snapshot.captionWhenShown, QString("Marvek"));
        QCOMPARE(w->windowTitle(), QString("Marvek"));
        QVERIFY(w->isVisible());
    }

    void firstFocus() {
        QCOMPARE(Name(QApplication::focusWidget()), QString("编辑框1"));
        QCOMPARE(w->editBox(编辑框1)->caretPosition(), 0);
    }

    // The bar must span the full client width at the bottom. This is checked after a minimise and
    // restore, and after a size change to 380×500, where a bar kept at its old place would fail.
    void statusBarDocked() {
        StatusBar* bar = w->状态条1();
        auto docked = [&] {
            return bar->geometry() == QRect(0, w->height() - bar->height(), w->width(), bar->height());
        };
        QVERIFY(docked());
        QCOMPARE(bar->width(), w->width());
        // With no focus, the bar stays out of the Tab order, which is why no tabOrder row lists
        // 状态条1.
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
        w->showMinimized();
        w->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(docked());
        // Any size change re-docks it.
        w->setFixedSize(380, 500);
        QVERIFY(docked());
    }

    // (308, 165) lies in the button row between 按钮1 (ending at x 298) and 按钮4 (starting at 320).
    // (410, 60) lies right of 编辑框1, which ends at x 402.
    void background() {
        const QImage image = w->grab().toImage();
        const QColor face = QApplication::palette().color(QPalette::Button);
        // Between 按钮1 and 按钮4, and right of the edit boxes.
        QCOMPARE(image.pixelColor(308, 165), face);
        QCOMPARE(image.pixelColor(410, 60), face);
    }

    // The eight forward steps from 编辑框1 pass the boxes, then the buttons, and wrap to 编辑框1 and
    // then 编辑框2. With 编辑框3 disabled, 编辑框2 is followed directly by 按钮1.
    void tabOrder_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<QStringList>("visited");
        const QStringList forward{"编辑框2", "编辑框3", "按钮1", "按钮2", "按钮3", "按钮4", "编辑框1", "编辑框2"};
        QTest::newRow("Tab round") << "编辑框1" << false << "" << forward;
        QTest::newRow("Shift+Tab round") << "编辑框1" << true << ""
            << QStringList{"按钮4", "按钮3", "按钮2", "按钮1", "编辑框3", "编辑框2", "编辑框1", "按钮4"};
        QTest::newRow("disabled control skipped") << "编辑框1" << false << "编辑框3"
            << QStringList{"编辑框2", "按钮1"};
        QTest::newRow("from the last button") << "按钮4" << false << "" << QStringList{"编辑框1"};
    }
    void tabOrder() {
        QFETCH(QString, start);
        QFETCH(bool, backwards);
        QFETCH(QString, disable);
        QFETCH(QStringList, visited);
        if (!disable.isEmpty()) w->control(disable.toStdString())->setEnabled(false);
        w->control(start.toStdString())->setFocus();
        QStringList seen;
        // One key press per expected entry, each sent to whatever holds the focus at that moment.
        for (int i = 0; i < visited.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (backwards) QTest::keyClick(focus, Qt::Key_Backtab, Qt::ShiftModifier);
            else QTest::keyClick(focus, Qt::Key_Tab);
            seen << Name(QApplication::focusWidget());
        }
        QCOMPARE(seen, visited);
        // No edit box took a Tab as text.
        for (Box b : kBoxes) QCOMPARE(w->editBox(b)->text(), QString());
    }

    // SetEditText leaves the caret at the start, so Enter in a box puts "\r\n" in front of the
    // text. Enter on any button runs the default 按钮1. Space clicks only the focused button.
    // Ctrl+Enter, Esc and F1 change nothing.
    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("box1");
        QTest::addColumn<QString>("box2");
        QTest::addColumn<QString>("box3");
        // Start: 编辑框1 "AB", 编辑框2 "43 ", 编辑框3 empty. Each handler leaves its own trace:
        // 按钮1 "41 42 " in box 2, 按钮2 "C" in box 3, 按钮3/4 "43" in box 2.
        const int none = Qt::NoModifier;
        QTest::newRow("Enter in 编辑框1") << "编辑框1" << int(Qt::Key_Return) << none << "\r\nAB" << "43 " << "";
        QTest::newRow("Enter in 编辑框2") << "编辑框2" << int(Qt::Key_Return) << none << "AB" << "\r\n43 " << "";
        QTest::newRow("keypad Enter in 编辑框3") << "编辑框3" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "AB" << "43 " << "\r\n";
        QTest::newRow("Enter on 按钮1") << "按钮1" << int(Qt::Key_Return) << none << "AB" << "41 42 " << "";
        QTest::newRow("Enter on 按钮2 runs 按钮1") << "按钮2" << int(Qt::Key_Return) << none << "AB" << "41 42 " << "";
        QTest::newRow("Enter on 按钮3 runs 按钮1") << "按钮3" << int(Qt::Key_Return) << none << "AB" << "41 42 " << "";
        QTest::newRow("Enter on 按钮4 runs 按钮1") << "按钮4" << int(Qt::Key_Return) << none << "AB" << "41 42 " << "";
        QTest::newRow("Space on 按钮2") << "按钮2" << int(Qt::Key_Space) << none << "AB" << "43 " << "C";
        QTest::newRow("Space on 按钮3") << "按钮3" << int(Qt::Key_Space) << none << "AB" << "43" << "";
        QTest::newRow("Space on 按钮1") << "按钮1" << int(Qt::Key_Space) << none << "AB" << "41 42 " << "";
        QTest::newRow("Ctrl+Enter on 按钮2") << "按钮2" << int(Qt::Key_Return) << int(Qt::ControlModifier) << "AB" << "43 " << "";
        QTest::newRow("Esc on 按钮2") << "按钮2" << int(Qt::Key_Escape) << none << "AB" << "43 " << "";
        QTest::newRow("F1 on 按钮2") << "按钮2" << int(Qt::Key_F1) << none << "AB" << "43 " << "";
        QTest::newRow("Esc in 编辑框1") << "编辑框1" << int(Qt::Key_Escape) << none << "AB" << "43 " << "";
        // Arrows reach the focused button unchanged: they neither move the focus nor click.
        QTest::newRow("Right on 按钮1") << "按钮1" << int(Qt::Key_Right) << none << "AB" << "43 " << "";
        QTest::newRow("Left on 按钮2") << "按钮2" << int(Qt::Key_Left) << none << "AB" << "43 " << "";
        QTest::newRow("Down on 按钮3") << "按钮3" << int(Qt::Key_Down) << none << "AB" << "43 " << "";
        QTest::newRow("Up on 按钮4") << "按钮4" << int(Qt::Key_Up) << none << "AB" << "43 " << "";
        QTest::newRow("Shift+Right on 按钮2") << "按钮2" << int(Qt::Key_Right) << int(Qt::ShiftModifier) << "AB" << "43 " << "";
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, box1);
        QFETCH(QString, box2);
        QFETCH(QString, box3);
        SetEditText(*w->editBox(编辑框1), Text("AB"));
        SetEditText(*w->editBox(编辑框2), Text("43 "));
        QWidget* target = w->control(focus.toStdString());
        target->setFocus();
        // Without this check, a row whose control refused the focus would still send the key to it
        // and test nothing about focus.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->editBox(编辑框1)->text(), box1);
        QCOMPARE(w->editBox(编辑框2)->text(), box2);
        QCOMPARE(w->editBox(编辑框3)->text(), box3);
        QVERIFY(w->isVisible());  // Esc does not close it
        QCOMPARE(Name(QApplication::focusWidget()), focus);  // only Tab moves the focus
    }

    // Activation is asynchronous, hence QTRY_COMPARE. On return, the focus must be on the control
    // that had it before, 按钮3, not on the first control.
    void focusComesBack() {
        w->control("按钮3")->setFocus();
        QWidget other;
        other.setWindowTitle("other");
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QCOMPARE(Name(QApplication::focusWidget()), QString("按钮3"));
    }

    // A 90×60 size forces the long caption of 按钮1 onto more than one line.
    void buttonTextWraps() {
        PushButton narrow(QString::fromUtf8("\u2191 文本     ==转换==     十六进制 \u2193"));
        narrow.setFixedSize(90, 60);
        QVERIFY(narrow.wrapsText());
        const QImage image = narrow.grab().toImage();
        // Text on more than one line: dark pixels in the upper and in the lower half.
        auto darkIn = [&](int y0, int y1) {
            // Pixels with a gray value below 80 count as text. A 4-pixel border is ignored so that
            // the button's frame does not count.
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 80 && x > 4 && x < image.width() - 4 && y > 4 && y < image.height() - 4) return true;
            return false;
        };
        QVERIFY(darkIn(0, 30));
        QVERIFY(darkIn(30, 60));
        // At 280×20 in the window, the same caption fits on one line.
        QVERIFY(!w->button(按钮1)->wrapsText());
    }
};

// Creates the QApplication that init's qApp refers to, then runs every private slot with init and
// cleanup around it.
QTEST_MAIN(WindowTest)
#include "window_test.moc"

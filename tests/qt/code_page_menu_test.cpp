// The code page of a run in the Qt window: the one the locale gives at start, and the 代码页
// submenu of each edit box's context menu and the status bar's list that change it, by mouse
// and by keys; what a screen reader hears of the window follows the change.
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QtTest>

#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "qt/status_bar.h"
#include "tests/support/window_fixture.h"
#include "window/window_logic.h"

using namespace marvek;

namespace {

// The list's items in the order every menu shows them. A position here is also the position in
// kCodePages, and the first three characters of each of the first four labels are the code page
// number.
const QStringList kLabels{"936 (GBK)", "950 (Big5)", "932 (Shift-JIS)", "949 (UHC)", "54936 (GB18030)", "65001 (UTF-8)",
                         "1252 (西欧)", "28591 (ISO-8859-1)"};

// The action texts in menu order, so comparing with kLabels checks both the items and their order.
QStringList Labels(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << a->text();
    return out;
}

// Gives the position of the first checked action, or -1 when none is checked. Callers use it to
// index kLabels, so they count on one item being checked.
int Checked(const QMenu& menu) {
    const QList<QAction*> actions = menu.actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked()) return i;
    return -1;
}

// The Description a screen reader gets; the tests look in it for "代码页 " followed by the chosen
// label.
QString DescriptionOf(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Description); }

}  // namespace

class CodePageMenuTest : public test::WindowFixture {
    Q_OBJECT

private slots:
    // Clears all three locale variables so that each test begins from the same environment. The
    // window is not opened here, so startsInTheLocalesCodePage can set one variable before
    // openWindow.
    void init() {
        for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) qunsetenv(v);
    }
    // A failing test may leave a menu open; it is closed before the window.
    void cleanup() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        closeWindow();
    }

    void startsInTheLocalesCodePage_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<int>("codePage");
        // Each row sets a single variable. The last two rows show that a GBK locale and a locale
        // with no East Asian region both give 936.
        QTest::newRow("LC_ALL ja_JP") << QByteArray("LC_ALL") << QByteArray("ja_JP.UTF-8") << 932;
        QTest::newRow("LC_CTYPE zh_TW") << QByteArray("LC_CTYPE") << QByteArray("zh_TW.UTF-8") << 950;
        QTest::newRow("LANG ko_KR") << QByteArray("LANG") << QByteArray("ko_KR.UTF-8") << 949;
        QTest::newRow("LANG zh_CN.GBK") << QByteArray("LANG") << QByteArray("zh_CN.GBK") << 936;
        QTest::newRow("LANG C.UTF-8") << QByteArray("LANG") << QByteArray("C.UTF-8") << 936;
    }
    void startsInTheLocalesCodePage() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, locale);
        QFETCH(int, codePage);
        qputenv(variable.constData(), locale);
        openWindow();
        QCOMPARE(int(w->logic().codePage()), codePage);
        // The checked item of 编辑框1's submenu, prefixed with "代码页 ", is the phrase that the
        // window's and 按钮1's descriptions must contain.
        const QString named = "代码页 " + kLabels[Checked(*menuOf(编辑框1)->actions().last()->menu())];
        QVERIFY2(named.contains(QString::number(codePage)), qPrintable(named));
        QVERIFY2(DescriptionOf(w).contains(named), qPrintable(DescriptionOf(w)));
        QVERIFY2(DescriptionOf(w->button(按钮1)).contains(named), qPrintable(DescriptionOf(w->button(按钮1))));
    }

    void everyBoxMenuEndsWithTheSubmenu() {
        openWindow();
        const char* chosen[] = {"950 (Big5)", "949 (UHC)", "936 (GBK)"};
        for (Box b : kBoxes) {
            std::unique_ptr<QMenu> menu = menuOf(b);
            const QList<QAction*> actions = menu->actions();
            // 编辑框1 has 乱码还原 just above 代码页.
            const qsizetype extra = b == 编辑框1 ? 1 : 0;
            // With n actions, the separator sits at n-2, or at n-3 in 编辑框1, where 乱码还原 comes
            // between it and the submenu.
            QVERIFY(actions.size() >= 2 + extra && actions[actions.size() - 2 - extra]->isSeparator());
            if (extra) QCOMPARE(actions[actions.size() - 2]->text(), QString("乱码还原"));
            QMenu* sub = actions.last()->menu();
            QVERIFY(sub);
            QCOMPARE(actions.last()->text(), QString("代码页"));
            QCOMPARE(Labels(*sub), kLabels);
            const int before = Checked(*sub);
            // The boxes share one logic, so each box sees the previous box's choice: 936 at start,
            // then 950 after 编辑框1, then 949 after 编辑框2.
            QCOMPARE(kLabels[before].left(3).toInt(), int(w->logic().codePage()));

            const int index = int(kLabels.indexOf(chosen[Index(b)]));
            sub->actions()[index]->trigger();
            QCOMPARE(w->logic().codePage(), kCodePages[std::size_t(index)].id);
            // A newly built menu checks the new item, so menus take their state from the logic
            // each time they are built.
            QCOMPARE(Checked(*menuOf(b)->actions().last()->menu()), index);
            const QString named = QString("代码页 ") + chosen[Index(b)];
            QVERIFY2(DescriptionOf(w).contains(named), qPrintable(DescriptionOf(w)));
            QVERIFY2(DescriptionOf(w->button(按钮1)).contains(named), qPrintable(DescriptionOf(w->button(按钮1))));
        }
    }

    void keysAloneReachTheSubmenu() {
        // Shift+F10, Up to the last item (the submenu), Right into it, Down to 950, Return.
        openWindow();
        QCOMPARE(w->logic().codePage(), CodePageId::k936);
        EditBox* box = w->editBox(编辑框1);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}) {
            // The popup is fetched again for each key, because Right opens the submenu as a new
            // popup.
            QWidget* popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            QTest::keyClick(popup, key);
        }
        QTRY_COMPARE(w->logic().codePage(), CodePageId::k950);
        // Return closes both the submenu and its parent menu.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void aClickOnTheStatusBarOffersTheList() {
        openWindow();
        StatusBar* bar = w->状态条1();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, bar->height() / 2));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A plain list: the same items, no submenu.
        QCOMPARE(Labels(*menu), kLabels);
        // At start 936 is checked; the trigger that follows picks item 2, which is 932.
        QCOMPARE(Checked(*menu), 0);
        menu->actions()[2]->trigger();
        // The menu is closed here so that no popup is left over when the right-click check below
        // looks for one.
        menu->close();
        QCOMPARE(w->logic().codePage(), CodePageId::k932);
        // Another button does nothing.
        QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(100, bar->height() / 2));
        // The 50 ms wait gives a popup time to appear before the test checks that none did.
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void theStatusBarReadsOutAReplacedPaneText() {
        // The banner that names the code page is replaced in place; a reader hears the new one.
        openWindow();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->状态条1());
        w->状态条1()->setPaneText(0, "Marvek - 代码页 950 (Big5)");
        // The interface fetched before the change reads the new text without being queried again.
        QCOMPARE(a->text(QAccessible::Value), QString("Marvek - 代码页 950 (Big5)"));
        QCOMPARE(a->textInterface()->text(0, a->textInterface()->characterCount()), QString("Marvek - 代码页 950 (Big5)"));
    }

private:
    // A new context menu on each call, owned by the caller.
    std::unique_ptr<QMenu> menuOf(Box b) { return std::unique_ptr<QMenu>(w->editBox(b)->createStandardContextMenu()); }
};

QTEST_MAIN(CodePageMenuTest)
#include "code_page_menu_test.moc"

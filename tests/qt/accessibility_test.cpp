// What a screen reader learns of the window through Qt's accessibility interface: a name, a
// description and a role for the window and every control, and the texts of the edit boxes.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSet>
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

class AccessibilityTest : public test::WindowFixture {
    Q_OBJECT
    static QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void controls_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("编辑框1") << "编辑框1" << int(QAccessible::EditableText) << "源文本";
        QTest::newRow("编辑框2") << "编辑框2" << int(QAccessible::EditableText) << "十六进制";
        QTest::newRow("编辑框3") << "编辑框3" << int(QAccessible::EditableText) << "解码文本";
        QTest::newRow("按钮1") << "按钮1" << int(QAccessible::Button) << "文本转十六进制";
        QTest::newRow("按钮2") << "按钮2" << int(QAccessible::Button) << "十六进制转文本";
        QTest::newRow("按钮4") << "按钮4" << int(QAccessible::Button) << "去空格（列表上方）";
        QTest::newRow("按钮3") << "按钮3" << int(QAccessible::Button) << "去空格（列表下方）";
        QTest::newRow("状态条1") << "状态条1" << int(QAccessible::StatusBar) << "状态栏";
    }
    void controls() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QWidget* widget = w->control(control.toStdString());
        QVERIFY(widget);
        QAccessibleInterface* a = Of(widget);
        QVERIFY(a && a->isValid());
        QCOMPARE(int(a->role()), role);
        QCOMPARE(a->text(QAccessible::Name), name);
        const QString description = a->text(QAccessible::Description);
        QVERIFY2(description.size() > name.size(), qPrintable(description));
        // Reachable from the window, as a screen reader walks the tree.
        QCOMPARE(a->parent()->object(), w);
        QVERIFY(Of(w)->indexOfChild(a) >= 0);
    }

    void window() {
        // The window is called by its caption and says what the tool does.
        QAccessibleInterface* a = Of(w);
        QCOMPARE(int(a->role()), int(QAccessible::Window));
        QCOMPARE(a->text(QAccessible::Name), QString("Marvek"));
        QVERIFY(a->text(QAccessible::Description).contains("十六进制"));
    }

    void namesAndDescriptionsTellControlsApart() {
        // The two space removers do the same and say so; their names still tell which is which.
        QSet<QString> names;
        for (const char* n : {"编辑框1", "编辑框2", "编辑框3", "按钮1", "按钮2", "按钮3", "按钮4", "状态条1"})
            names.insert(Of(w->control(n))->text(QAccessible::Name));
        QCOMPARE(names.size(), 8);
        QCOMPARE(Of(w->control("按钮3"))->text(QAccessible::Description),
                 Of(w->control("按钮4"))->text(QAccessible::Description));
    }

    void nothingDrawnChanges() {
        // The accessible names are not the button texts, and the buttons still show theirs.
        auto* b1 = qobject_cast<QPushButton*>(w->control("按钮1"));
        QCOMPARE(b1->text(), QString::fromUtf8("\u2191 文本     ==转换==     十六进制 \u2193"));
        QCOMPARE(qobject_cast<QPushButton*>(w->control("按钮4"))->text(), QString("去空格"));
        QVERIFY(w->control("编辑框1")->toolTip().isEmpty());
    }

    void editBoxTexts() {
        // What the user typed and what the buttons produced, read as a screen reader reads it.
        SetEditText(*w->editBox(编辑框1), Utf8ToText("AB中"));
        QTest::mouseClick(w->button(按钮1), Qt::LeftButton);
        QTest::mouseClick(w->button(按钮2), Qt::LeftButton);
        const QString expected[] = {"AB中", "41 42 D6 D0 ", "AB中"};
        for (Box b : kBoxes) {
            const QString& want = expected[Index(b)];
            QAccessibleInterface* a = Of(w->editBox(b));
            QAccessibleTextInterface* t = a->textInterface();
            QVERIFY(t);
            QCOMPARE(t->characterCount(), int(want.size()));
            QCOMPARE(t->text(0, t->characterCount()), want);
            QCOMPARE(a->text(QAccessible::Value), want);
            // The never-shown scroll bars and their holders are no part of the tree.
            QCOMPARE(a->childCount(), 0);
            QCOMPARE(a->child(0), nullptr);
        }
    }

    void statusBarText() {
        // The banner is the bar's text, as a screen reader reads a text.
        QAccessibleInterface* a = Of(w->状态条1());
        const QString banner = w->状态条1()->pane(0).text;
        QVERIFY(banner.startsWith("Marvek"));
        QCOMPARE(a->text(QAccessible::Value), banner);
        QAccessibleTextInterface* t = a->textInterface();
        QVERIFY(t);
        QCOMPARE(t->characterCount(), int(banner.size()));
        QCOMPARE(t->text(0, t->characterCount()), banner);
        QCOMPARE(t->text(0, 6), QString("Marvek"));
        QCOMPARE(t->text(-5, 1000), banner);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"

// The main window as the window tests drive it. A test class derives from WindowFixture and
// calls openWindow() from its init() and closeWindow() from its cleanup(). The fixture has no
// slots of its own: QtTest looks for init() and cleanup() among the test class's slots.
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "core/text.h"
#include "qt/edit_box.h"
#include "tests/support/edit_text.h"
#include "qt/main_window.h"
#include "qt/push_button.h"

namespace marvek::test {

inline QByteArray Bytes(const Text& t) { return QByteArray(t.data(), static_cast<qsizetype>(t.size())); }
inline Text FromBytes(const QByteArray& b) { return Text(std::string_view(b.constData(), static_cast<std::size_t>(b.size()))); }

class WindowFixture : public QObject {
protected:
    // The controls by their own names: box(编辑框2), click(按钮1).
    using enum Box;
    using enum Button;

    MainWindow* w = nullptr;

    // Built as the shell builds it, and shown.
    void openWindow() {
        QVERIFY(CreateMainWindow());
        w = TheMainWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void closeWindow() { delete TheMainWindow(); }

    void click(Button button) { QTest::mouseClick(w->button(button), Qt::LeftButton); }
    // The bytes of an edit box in code page 936, read and written as the handlers do.
    QByteArray box(Box b) { return Bytes(GetEditText(*w->editBox(b))); }
    void setBox(Box b, const QByteArray& bytes) { SetEditText(*w->editBox(b), FromBytes(bytes)); }
    // As a user pastes: the text on the clipboard, then Ctrl+A and Ctrl+V in the box.
    void paste(Box box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        EditBox* b = w->editBox(box);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
    }
};

}  // namespace marvek::test

Q_DECLARE_METATYPE(marvek::Box)
Q_DECLARE_METATYPE(marvek::Button)

// Starts the shell as the product does, then makes one thing fail, named by the command line:
//   close         closes the window from inside the loop
//   alloc-new N   one request of N bytes through operator new fails
//   alloc-qt N    one toolkit request of at least N bytes fails
//   alloc-core    the core's next request fails while 按钮1 runs
//   window-fail   building the window fails
//   error-code    a run-time error with code 1 and a message
// When the error box is up it prints what it shows, tries a click on 按钮1, then presses OK.
// At the end of the process it prints the exit code, how often ReleaseGlobals ran, and whether
// the message loop started.
#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/memory.h"
#include "app/shell.h"
#include "core/alloc.h"
#include "ui/code_page.h"
#include "ui/edit_box.h"
#include "ui/edit_text.h"
#include "ui/main_window.h"
#include "ui/push_button.h"

namespace {

std::string g_mode;
long long g_bytes = 0;

void Print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString Escaped(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

void ProbeErrorBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    static bool done = false;
    if (done) return;
    done = true;
    Print("title=" + box->windowTitle());
    Print("text=" + Escaped(box->text()));
    Print(QString("icon=") + (box->icon() == QMessageBox::Critical ? "critical" : "other"));
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << box->buttonText(box->standardButton(b)) + ":" + QString::number(box->standardButton(b) == QMessageBox::Ok);
    Print("buttons=" + buttons.join(","));
    Print(QString("parent=") + (box->parentWidget() ? "some" : "none"));
    Print(QString("modal=") + (box->isModal() ? "1" : "0"));
    // A click on the window's button while the box is up must start no handler.
    if (marvek::MainWindow* w = marvek::TheMainWindow()) {
        marvek::SetEditText(*w->editBox(1), marvek::Text("AB"));
        marvek::SetEditText(*w->editBox(2), marvek::Text());
        w->button(1)->click();
        Print(QString("handler-ran=") + (marvek::GetEditText(*w->editBox(2)).empty() ? "0" : "1"));
    }
    box->button(QMessageBox::Ok)->click();
}

void OnProcessEnd(int code) {
    // A second end step must not run the exit routine again.
    marvek::EndProgram(code);
    Print(QString("end code=%1 released=%2 loop=%3")
              .arg(code)
              .arg(marvek::testing::ReleaseGlobalsRuns())
              .arg(marvek::testing::MessageLoopStarted() ? 1 : 0));
}

void BeforeStart() {
    marvek::testing::SetProcessEndObserver(&OnProcessEnd);
    auto* probe = new QTimer(qApp);
    QObject::connect(probe, &QTimer::timeout, &ProbeErrorBox);
    probe->start(20);

    if (g_mode == "window-fail") {
        marvek::testing::FailControlCreation("按钮2");
        return;
    }
    QTimer::singleShot(0, [] {
        if (g_mode == "close") {
            marvek::TheMainWindow()->close();
        } else if (g_mode == "alloc-new") {
            marvek::testing::FailNextRequest(static_cast<std::size_t>(g_bytes));
            char* volatile p = new char[static_cast<std::size_t>(g_bytes)];
            delete[] p;
        } else if (g_mode == "alloc-qt") {
            marvek::testing::FailNextRequest(static_cast<std::size_t>(g_bytes));
            QByteArray bytes(static_cast<qsizetype>(g_bytes), 'x');
            Print("unexpected: the request was met, size " + QString::number(bytes.size()));
        } else if (g_mode == "alloc-core") {
            marvek::MainWindow* w = marvek::TheMainWindow();
            marvek::SetEditText(*w->editBox(1), marvek::Text("AB"));
            marvek::FailAllocationAfter(1);
            w->button(1)->click();
        } else if (g_mode == "error-code") {
            marvek::ReportRuntimeError(1, marvek::Utf8ToText("数组成员引用下标超出定义范围"));
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODE [BYTES]\n", argv[0]);
        return 2;
    }
    g_mode = argv[1];
    if (argc > 2) g_bytes = std::atoll(argv[2]);
    return marvek::RunApplication(argv[0], &BeforeStart);
}

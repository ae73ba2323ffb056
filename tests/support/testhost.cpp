// Starts the program as the product does, then makes one thing fail, named by the command line.
//
// Once the window is up:
//   close                 closes the window from inside the loop
//   alloc-new N           one request of N bytes through operator new fails
//   alloc-qt N            one toolkit request of at least N bytes fails
//   alloc-core            the core's next request fails while 按钮1 runs
//   error-code            a run-time error with code 1 and a message
//   click B KIND ARG BOX UNIT COUNT
//                         edit box BOX holds UNIT (UTF-8) COUNT times, the failure KIND ARG
//                         (core or malloc, as below) is armed, then button B is clicked
// From start-up on:
//   window-fail           building the window fails
//   start core K          the K-th memory request of the core fails
//   start malloc S        the first request of at least S bytes fails
//   start created S       the same, from the created handler on
//   start toolkit S       right before the created handler, the toolkit asks S bytes and fails
//   start control NAME    building the control of that name fails
//                         (a start that fails nothing closes the window once it is up)
//
// When the error box is up it prints what it shows, one "key=value" line each: title, text
// (\, CR and LF escaped), icon, buttons, parent, modal. Except after start and click it then
// tries a click on 按钮1 and prints handler-ran. Then it presses OK. At the very end it prints
// "end code=C released=R loop=L refused=N": the exit code, how often ReleaseGlobals ran,
// whether the message loop started, and the last refused request the toolkit reported.
#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/memory.h"
#include "app/shell.h"
#include "core/alloc.h"
#include "ui/code_page.h"
#include "ui/edit_box.h"
#include "ui/edit_text.h"
#include "ui/main_window.h"
#include "ui/push_button.h"

namespace {

QStringList g_args;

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

std::size_t Bytes(const QString& value) { return static_cast<std::size_t>(value.toULongLong()); }

void Arm(const QString& kind, const QString& value) {
    if (kind == "core") {
        marvek::FailAllocationAfter(value.toLongLong());
    } else if (kind == "malloc") {
        marvek::testing::FailNextRequest(Bytes(value));
    } else if (kind == "control") {
        marvek::testing::FailControlCreation(value.toStdString());
    } else if (kind == "toolkit") {
        // A request of the toolkit's own, from start-up code that runs outside any event.
        static std::size_t bytes = 0;
        bytes = Bytes(value);
        marvek::testing::SetBeforeCreatedHook([](marvek::MainWindow&) {
            marvek::testing::FailNextRequest(bytes);
            QByteArray data(static_cast<qsizetype>(bytes), 'x');
            Print("unexpected: the request was met, size " + QString::number(data.size()));
        });
    } else if (kind == "created") {
        // From the created handler on: the window and its controls are built, still hidden.
        static std::size_t atLeast = 0;
        atLeast = Bytes(value);
        marvek::testing::SetBeforeCreatedHook([](marvek::MainWindow&) { marvek::testing::FailNextRequest(atLeast); });
    }
}

void ProbeErrorBox() {
    static bool done = false;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (done || !box || !box->isVisible()) return;
    done = true;
    Print("title=" + box->windowTitle());
    Print("text=" + Escaped(box->text()));
    Print(QString("icon=") + (box->icon() == QMessageBox::Critical ? "critical" : "other"));
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << box->buttonText(box->standardButton(b)) + ":" + QString::number(box->standardButton(b) == QMessageBox::Ok);
    Print("buttons=" + buttons.join(","));
    Print(QString("parent=") + (box->parentWidget() ? "some" : "none"));
    Print(QString("modal=") + (box->isModal() ? "1" : "0"));
    // A click on the window's button while the box is up must start no handler. Not after an
    // armed failure of start or click: there the program's own requests are the only ones.
    marvek::MainWindow* w = marvek::TheMainWindow();
    if (w && g_args[0] != "start" && g_args[0] != "click") {
        marvek::SetEditText(*w->editBox(1), marvek::Text("AB"));
        marvek::SetEditText(*w->editBox(2), marvek::Text());
        w->button(1)->click();
        Print(QString("handler-ran=") + (marvek::GetEditText(*w->editBox(2)).empty() ? "0" : "1"));
    }
    box->button(QMessageBox::Ok)->click();
}

void OnceUp() {
    marvek::MainWindow* w = marvek::TheMainWindow();
    const QString& command = g_args[0];
    if (command == "close") {
        w->close();
    } else if (command == "alloc-new") {
        const std::size_t bytes = Bytes(g_args[1]);
        marvek::testing::FailNextRequest(bytes);
        char* volatile p = new char[bytes];
        delete[] p;
    } else if (command == "alloc-qt") {
        marvek::testing::FailNextRequest(Bytes(g_args[1]));
        QByteArray data(g_args[1].toLongLong(), 'x');
        Print("unexpected: the request was met, size " + QString::number(data.size()));
    } else if (command == "alloc-core") {
        marvek::SetEditText(*w->editBox(1), marvek::Text("AB"));
        marvek::FailAllocationAfter(1);
        w->button(1)->click();
    } else if (command == "error-code") {
        marvek::ReportRuntimeError(1, marvek::Utf8ToText("数组成员引用下标超出定义范围"));
    } else if (command == "click") {
        w->editBox(g_args[4].toInt())->setText(g_args[5].repeated(g_args[6].toLongLong()));
        Arm(g_args[2], g_args[3]);
        w->button(g_args[1].toInt())->click();
        Print("unexpected: the click ended normally");
        w->close();
    }
}

void OnProcessEnd(int code) {
    // A second end step must not run the exit routine again.
    marvek::EndProgram(code);
    Print(QString("end code=%1 released=%2 loop=%3 refused=%4")
              .arg(code)
              .arg(marvek::testing::ReleaseGlobalsRuns())
              .arg(marvek::testing::MessageLoopStarted() ? 1 : 0)
              .arg(marvek::TakeLastFailedRequest()));
}

void BeforeStart() {
    marvek::testing::SetProcessEndObserver(&OnProcessEnd);
    auto* probe = new QTimer(qApp);
    QObject::connect(probe, &QTimer::timeout, &ProbeErrorBox);
    probe->start(10);
    if (g_args[0] == "window-fail") {
        marvek::testing::FailControlCreation("按钮2");
    } else if (g_args[0] == "start") {
        Arm(g_args[1], g_args[2]);
        QTimer::singleShot(0, [] {
            if (marvek::MainWindow* w = marvek::TheMainWindow()) w->close();
        });
    } else {
        QTimer::singleShot(0, &OnceUp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Each command with the number of words it takes, itself included.
    static const QMap<QString, int> words{{"close", 1}, {"alloc-new", 2}, {"alloc-qt", 2}, {"alloc-core", 1},
                                          {"error-code", 1}, {"click", 7}, {"window-fail", 1}, {"start", 3}};
    for (int i = 1; i < argc; ++i) g_args << QString::fromUtf8(argv[i]);
    if (g_args.isEmpty() || words.value(g_args[0]) != g_args.size()) {
        std::fprintf(stderr, "usage: %s COMMAND [ARG...]; the commands are listed at the top of testhost.cpp\n", argv[0]);
        return 2;
    }
    return marvek::RunApplication(argv[0], &BeforeStart);
}

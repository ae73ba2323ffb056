// The program started as the product starts it, with one failure armed from the command line:
//
//   start core K          the K-th memory request of the core from start-up on fails
//   start malloc S        the first request of at least S bytes from start-up on fails
//   start created S       the same, from the created handler on
//   start toolkit S       right before the created handler, the toolkit asks S bytes and fails
//   start control NAME    building the control of that name fails
//   click B core K BOX UNIT COUNT
//   click B malloc S BOX UNIT COUNT
//                         once the window is up: edit box BOX holds UNIT (UTF-8) COUNT times,
//                         the failure is armed, then button B is clicked
//
// When the error box is up it prints "text=" and the box's text (line breaks as \n) and
// presses OK. A start that fails nothing closes the window once it is up. At the very end it
// prints "end code=C loop=L" (L: whether the message loop ran).
#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/memory.h"
#include "app/shell.h"
#include "core/alloc.h"
#include "ui/edit_box.h"
#include "ui/main_window.h"
#include "ui/push_button.h"

namespace {

QStringList g_args;

void Print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Arm(const QString& kind, const QString& value) {
    if (kind == "core") {
        marvek::FailAllocationAfter(value.toLongLong());
    } else if (kind == "malloc") {
        marvek::testing::FailNextRequest(static_cast<std::size_t>(value.toULongLong()));
    } else if (kind == "control") {
        marvek::testing::FailControlCreation(value.toStdString());
    } else if (kind == "toolkit") {
        // A request of the toolkit's own, from start-up code that runs outside any event.
        static std::size_t bytes = 0;
        bytes = static_cast<std::size_t>(value.toULongLong());
        marvek::testing::SetBeforeCreatedHook([](marvek::MainWindow&) {
            marvek::testing::FailNextRequest(bytes);
            QByteArray data(static_cast<qsizetype>(bytes), 'x');
            Print("unexpected: the request was met, size " + QString::number(data.size()));
        });
    } else if (kind == "created") {
        // From the created handler on: the window and its controls are built, still hidden.
        static std::size_t atLeast = 0;
        atLeast = static_cast<std::size_t>(value.toULongLong());
        marvek::testing::SetBeforeCreatedHook([](marvek::MainWindow&) { marvek::testing::FailNextRequest(atLeast); });
    }
}

void ProbeErrorBox() {
    static bool done = false;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (done || !box || !box->isVisible()) return;
    done = true;
    QString text = box->text();
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    Print("text=" + text);
    box->button(QMessageBox::Ok)->click();
}

void Click() {
    marvek::MainWindow* w = marvek::TheMainWindow();
    const int button = g_args[1].toInt();
    w->editBox(g_args[4].toInt())->setText(g_args[5].repeated(g_args[6].toLongLong()));
    Arm(g_args[2], g_args[3]);
    w->button(button)->click();
    Print("unexpected: the click ended normally");
    w->close();
}

void OnProcessEnd(int code) {
    Print(QString("end code=%1 loop=%2 refused=%3").arg(code).arg(marvek::testing::MessageLoopStarted() ? 1 : 0).arg(marvek::TakeLastFailedRequest()));
}

void BeforeStart() {
    marvek::testing::SetProcessEndObserver(&OnProcessEnd);
    auto* probe = new QTimer(qApp);
    QObject::connect(probe, &QTimer::timeout, &ProbeErrorBox);
    probe->start(10);
    if (g_args[0] == "start") {
        Arm(g_args[1], g_args[2]);
        QTimer::singleShot(0, [] {
            if (marvek::MainWindow* w = marvek::TheMainWindow()) w->close();
        });
    } else {
        QTimer::singleShot(0, &Click);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) g_args << QString::fromUtf8(argv[i]);
    const bool start = g_args.size() == 3 && g_args[0] == "start";
    const bool click = g_args.size() == 7 && g_args[0] == "click";
    if (!start && !click) {
        std::fprintf(stderr, "usage: %s start core|malloc|control ARG | click B core|malloc ARG BOX UNIT COUNT\n", argv[0]);
        return 2;
    }
    return marvek::RunApplication(argv[0], &BeforeStart);
}

// Starts the program as the product does, then makes one thing fail, named by the command line.
//
// Once the window is up:
//   close                 closes the window from inside the loop
//   alloc-new N           one request of N bytes through operator new is refused
//   alloc-aligned N       the same through the aligned operator new (64-byte lines)
//   alloc-qt N            one toolkit request of at least N bytes is refused
//   valloc N, pvalloc N   one request of N bytes through that function is refused
//   alloc-core            the core's next request fails while 按钮1 runs
//   at-once N             requests of N bytes and more are refused also after the reserve is
//                         given back, then one is made through operator new
//   thread N              another thread's request of N bytes is refused once
//   thread-at-once N      another thread's request of N bytes cannot be met at all
//   second N              one request of N bytes is refused; while its box is up, a handler's
//                         std::bad_alloc escapes, then a request nothing can meet
//   bad-alloc             a handler lets std::bad_alloc escape with no request refused
//   error-code            a run-time error with code 1 and a message
//   hold-box              编辑框1 to 3 hold "第一个框的文字", "41 42 " and "第三个框", then one
//                         request of 1 MiB is refused; the box is left up for the user
//   click B KIND ARG BOX UNIT COUNT
//                         edit box BOX holds UNIT (UTF-8) COUNT times, the failure KIND ARG
//                         (core or malloc, as below) is armed, then button B is clicked
// From start-up on:
//   window-fail           the window is described so that it cannot be built
//   start core K          the K-th memory request of the core fails
//   start malloc S        the first request of at least S bytes is refused
//   start created S       the same, from the created handler's caption on
//   start toolkit S       as the created handler sets the caption, the toolkit asks S bytes, refused
//   start control NAME    the control of that name is described so that it cannot be built
//                         (a start that fails nothing closes the window once it is up)
//
// When the error box is up it prints what it shows, one "key=value" line each: title, text
// (\, CR and LF escaped), icon, buttons, parent, modal, pid (of the process that shows it).
// Except after start and click it then tries a click on 按钮1 and prints handler-ran. Then it
// presses OK. At the very end it prints "end code=C released=R loop=L": the exit code, how often
// the exit routine ran (one that counts its runs stands in for the program's own, which does
// nothing anyone could see, once the window is up), whether the message loop started. A box shown by the reporting process
// (a request nothing can meet) ends the program without that line.
#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <malloc.h>
#include <unistd.h>

#include "core/alloc.h"
#include "tests/support/refuse_requests.h"
#include "qt/shell.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "tests/support/edit_text.h"
#include "tests/support/fail_allocation.h"
#include "qt/main_window.h"
#include "qt/push_button.h"
#include "tests/support/controls.h"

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

// The description the program starts from: the product's own, or one in which a control cannot
// be built because it is described as a second copy of its neighbour.
marvek::WindowDescription g_description = marvek::MainWindowDescription();

void DescribeUnbuildable(const QString& name) {
    auto& controls = g_description.controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (QString::fromUtf8(controls[i].name.data(), static_cast<qsizetype>(controls[i].name.size())) == name)
            controls[i].settings = controls[(i + 1) % controls.size()].settings;
}

// Runs `step` once, at the created handler's first visible effect, the caption: the window is
// built and hidden then. The step runs from the caption's change signal, outside any event.
void AtCreatedHandler(void (*step)()) {
    class Watch : public QObject {
    public:
        explicit Watch(void (*step)()) : step_(step) {}
        bool eventFilter(QObject* o, QEvent*) override {
            auto* w = qobject_cast<marvek::MainWindow*>(o);
            if (!w || connected_) return false;
            connected_ = true;
            const std::string_view caption = marvek::MainWindowDescription().window.caption;
            const QString built = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
            QObject::connect(w, &QWidget::windowTitleChanged, w, [this, built](const QString& title) {
                if (title == built || !step_) return;
                auto* step = step_;
                step_ = nullptr;
                step();
            }, Qt::DirectConnection);
            return false;
        }

    private:
        void (*step_)();
        bool connected_ = false;
    };
    static Watch watch(step);  // for the whole run
    qApp->installEventFilter(&watch);
}

void Arm(const QString& kind, const QString& value) {
    static std::size_t bytes = 0;
    bytes = Bytes(value);
    if (kind == "core") {
        marvek::FailAllocationAfter(value.toLongLong());
    } else if (kind == "malloc") {
        marvek::testing::FailNextRequest(bytes);
    } else if (kind == "toolkit") {
        // A request of the toolkit's own, from start-up code that runs outside any event.
        AtCreatedHandler([] {
            marvek::testing::FailNextRequest(bytes);
            QByteArray data(static_cast<qsizetype>(bytes), 'x');
        });
    } else if (kind == "created") {
        // From the created handler on: the window and its controls are built, still hidden.
        AtCreatedHandler([] { marvek::testing::FailNextRequest(bytes); });
    }
}

// A request the compiler must not leave out.
void Request(std::size_t bytes) {
    char* volatile p = new char[bytes];
    p[0] = 1;
    delete[] p;
}

void ProbeErrorBox(QMessageBox* box) {
    Print("title=" + box->windowTitle());
    Print("text=" + Escaped(box->text()));
    Print(QString("icon=") + (box->icon() == QMessageBox::Critical ? "critical" : "other"));
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << box->buttonText(box->standardButton(b)) + ":" + QString::number(box->standardButton(b) == QMessageBox::Ok);
    Print("buttons=" + buttons.join(","));
    Print(QString("parent=") + (box->parentWidget() ? "some" : "none"));
    Print(QString("modal=") + (box->windowModality() != Qt::NonModal ? "1" : "0"));
    Print(QString("pid=") + QString::number(getpid()));
    if (g_args[0] == "hold-box") return;  // left to the user
    // A click on the window's button while the box is up must start no handler. Not after an
    // armed failure of start or click: there the program's own requests are the only ones.
    marvek::MainWindow* w = marvek::TheMainWindow();
    if (w && g_args[0] != "start" && g_args[0] != "click") {
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框1), marvek::Text("AB"));
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框2), marvek::Text());
        w->button(marvek::Button::按钮1)->click();
        Print(QString("handler-ran=") + (marvek::GetEditText(*w->editBox(marvek::Box::编辑框2)).empty() ? "0" : "1"));
    }
    if (g_args[0] == "second") {
        // A failure while the box is up: an event whose handling throws, then a request that
        // nothing can meet. Neither opens a second box.
        QTimer::singleShot(0, [] { throw std::bad_alloc(); });
        QTimer::singleShot(50, [] {
            Print("box-still-up=1");
            const std::size_t bytes = Bytes(g_args[1]);
            marvek::testing::RefuseRequestsFrom(bytes);
            Request(bytes);
            Print("unexpected: the request was met");
        });
        return;
    }
    box->button(QMessageBox::Ok)->click();
}

// Called when the box is shown, before it waits: the probe runs from its loop.
void OnErrorBox(QMessageBox& shown) {
    QPointer<QMessageBox> box(&shown);
    QTimer::singleShot(0, [box] {
        if (box) ProbeErrorBox(box);
    });
}

int g_exitRuns = 0;

void OnceUp() {
    marvek::SetExitRoutine([] { ++g_exitRuns; });
    marvek::MainWindow* w = marvek::TheMainWindow();
    const QString& command = g_args[0];
    if (command == "close") {
        w->close();
    } else if (command == "alloc-new") {
        marvek::testing::FailNextRequest(Bytes(g_args[1]));
        Request(Bytes(g_args[1]));
    } else if (command == "alloc-aligned") {
        const std::size_t bytes = Bytes(g_args[1]);
        marvek::testing::FailNextRequest(bytes);
        struct alignas(64) Line {
            char bytes[64];
        };
        Line* volatile lines = new Line[bytes / sizeof(Line)];
        delete[] lines;
    } else if (command == "valloc" || command == "pvalloc") {
        const std::size_t bytes = Bytes(g_args[1]);
        marvek::testing::FailNextRequest(bytes);
        void* volatile p = command == "valloc" ? valloc(bytes) : pvalloc(bytes);
        std::free(p);
    } else if (command == "alloc-qt") {
        marvek::testing::FailNextRequest(Bytes(g_args[1]));
        QByteArray data(g_args[1].toLongLong(), 'x');
    } else if (command == "alloc-core") {
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框1), marvek::Text("AB"));
        marvek::FailAllocationAfter(1);
        w->button(marvek::Button::按钮1)->click();
    } else if (command == "at-once" || command == "second") {
        if (command == "at-once") marvek::testing::RefuseRequestsFrom(Bytes(g_args[1]));
        else marvek::testing::FailNextRequest(Bytes(g_args[1]));
        Request(Bytes(g_args[1]));
    } else if (command == "thread" || command == "thread-at-once") {
        const std::size_t bytes = Bytes(g_args[1]);
        if (command == "thread") marvek::testing::FailNextRequest(bytes);
        else marvek::testing::RefuseRequestsFrom(bytes);
        std::thread([bytes] { Request(bytes); }).detach();
    } else if (command == "hold-box") {
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框1), marvek::Utf8ToText("第一个框的文字"));
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框2), marvek::Utf8ToText("41 42 "));
        marvek::SetEditText(*w->editBox(marvek::Box::编辑框3), marvek::Utf8ToText("第三个框"));
        marvek::testing::FailNextRequest(1048576);
        Request(1048576);
    } else if (command == "bad-alloc") {
        throw std::bad_alloc();
    } else if (command == "error-code") {
        marvek::ReportRuntimeError(1, marvek::Utf8ToText("数组成员引用下标超出定义范围"));
    } else if (command == "click") {
        marvek::test::EditBoxNo(*w, g_args[4].toInt())->setText(g_args[5].repeated(g_args[6].toLongLong()));
        Arm(g_args[2], g_args[3]);
        marvek::test::ButtonNo(*w, g_args[1].toInt())->click();
        Print("unexpected: the click ended normally");
        w->close();
    }
}

void OnProcessEnd(int code) {
    // A second end step must not run the exit routine again.
    marvek::EndProgram(code);
    Print(QString("end code=%1 released=%2 loop=%3")
              .arg(code)
              .arg(g_exitRuns)
              .arg(marvek::MessageLoopRunning() ? 1 : 0));
}

void BeforeStart() {
    marvek::testing::SetProcessEndObserver(&OnProcessEnd);
    if (g_args[0] == "window-fail") {
        // Built from an unbuildable description: nothing to close.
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
                                          {"alloc-aligned", 2}, {"valloc", 2}, {"pvalloc", 2}, {"at-once", 2}, {"thread", 2}, {"thread-at-once", 2},
                                          {"second", 2}, {"hold-box", 1}, {"bad-alloc", 1}, {"error-code", 1}, {"click", 7}, {"window-fail", 1}, {"start", 3}};
    for (int i = 1; i < argc; ++i) g_args << QString::fromUtf8(argv[i]);
    if (g_args.isEmpty() || words.value(g_args[0]) != g_args.size()) {
        std::fprintf(stderr, "usage: %s COMMAND [ARG...]; the commands are listed at the top of testhost.cpp\n", argv[0]);
        return 2;
    }
    // Also in the process that shows the box when the program cannot: it runs this main again.
    marvek::testing::SetErrorBoxObserver(&OnErrorBox);
    if (g_args[0] == "window-fail") DescribeUnbuildable("按钮2");
    if (g_args[0] == "start" && g_args[1] == "control") DescribeUnbuildable(g_args[2]);
    return marvek::RunApplication(argv, g_description, &BeforeStart);
}

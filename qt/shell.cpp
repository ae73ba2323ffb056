#include "qt/shell.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/alloc.h"
#include "linux/alloc_failure.h"
#include "linux/alloc_reporter.h"
#include "qt/alloc_wakeup.h"
#include "qt/application.h"
#include "qt/code_page.h"
#include "qt/main_window.h"
#include "window/runtime_error.h"

namespace marvek {
namespace {

bool g_reporting = false;
void (*g_processEndObserver)(int) = nullptr;
void (*g_errorBoxObserver)(QMessageBox&) = nullptr;

QString ToQString(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

void OnCoreAllocFailure(std::int64_t bytes) { ReportAllocFailure(bytes); }

[[noreturn]] void EndProcess(int exitCode) {
    if (g_processEndObserver) g_processEndObserver(exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

class QtShellSteps : public ShellSteps {
public:
    void prepareRuntime() override {
        SetAllocFailureHandler(&OnCoreAllocFailure);
        QApplication::setQuitOnLastWindowClosed(false);  // the shell decides when the loop ends
    }
    // Between the steps the program's own code runs: a toolkit request refused in a step and
    // met from the reserve is reported before the next one.
    void afterStartStep() override { ReportPendingAllocFailure(); }

    bool createStartWindow(const WindowDescription& description) override {
        if (!CreateMainWindow(description)) return false;
        if (MainWindow* window = TheMainWindow()) {
            QObject::connect(window, &QObject::destroyed, [] {
                // The last window has gone: the loop ends with code 0. Not while the error box is
                // up: OK ends the process then, with -1.
                if (MessageLoopRunning() && !ReportBegun()) QCoreApplication::exit(0);
            });
        }
        return true;
    }
    bool windowLoaded() const override { return TheMainWindow() != nullptr; }
    void runLoop() override { QApplication::exec(); }
    void releaseWindow() override { delete TheMainWindow(); }

    void claimErrorBox() override {
        // A failure while the box itself is being made or shown opens no second box: the
        // process ends at once.
        if (g_reporting || !BeginReport()) EndProcess(-1);
        g_reporting = true;
    }
    void showErrorBox(std::u16string_view text) override { ShowErrorBox(ToQString(text)); }
    [[noreturn]] void endProcess(std::int32_t exitCode) override { EndProcess(exitCode); }
};

QtShellSteps g_steps;

// The reporting process (linux/alloc_reporter.h): nothing of the toolkit starts until there is
// a box to show, and then only what the box needs.
[[noreturn]] void RunAllocReporter(char* programName) {
    MarkUserInterfaceThread();
    const std::int64_t bytes = AwaitAllocReport();
    BeginReport();
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    ShowErrorBox(ToQString(RuntimeErrorText(0, Utf8ToUtf16(AllocMessage(bytes)))));
    FinishAllocReport();
}

}  // namespace

void ReportRuntimeError(std::int32_t code, const Text& message) {
    ReportRuntimeErrorWith(code, [&message] {
        const QString m = TextToQString(message);
        return std::u16string(reinterpret_cast<const char16_t*>(m.utf16()), static_cast<std::size_t>(m.size()));
    });
}

void ShowErrorBox(const QString& text) {
    ReleaseBoxReserve();
    // The box shows the lines without the final line break.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    if (!qApp) {
        std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), shown, QMessageBox::Ok, nullptr);
    box.setTextFormat(Qt::PlainText);
    // The box is the same in every language, its button too, which Qt's translations would
    // otherwise give in the user's.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // Modal to nothing: the main window stays on the screen and takes input, so that the text
    // can still be selected and copied; its buttons start no handler (the event block counter).
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    box.activateWindow();
    ErrorBoxShown();
    if (g_errorBoxObserver) g_errorBoxObserver(box);
    loop.exec();
}

int RunApplication(char** argv, const WindowDescription& startWindow, void (*beforeStart)()) {
    // This program started again as the reporting process: it goes no further than its box.
    if (TakeAllocReporterRole()) RunAllocReporter(argv[0]);
    // Before the toolkit starts a thread.
    StartAllocReporter(argv);
    PrepareAllocFailureState();
    int argc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    Application app(argc, toolkitArgv);
    // The messages locale as gettext reads it, whether or not the system has it installed.
    app.speak(MessagesLanguage(std::getenv));
    WatchAllocFailures();
    SetShellSteps(g_steps);
    if (beforeStart) beforeStart();
    int code = 0;
    try {
        code = ProgramMain(startWindow);
    } catch (const std::bad_alloc&) {
        // Thrown in start-up code outside any event (events go through Application::notify,
        // which reports it the same way).
        ReportBadAlloc();
    }
    EndProgram(code);
    if (g_processEndObserver) g_processEndObserver(code);
    return code;
}

namespace testing {
void SetProcessEndObserver(void (*observer)(int)) { g_processEndObserver = observer; }
void SetErrorBoxObserver(void (*observer)(QMessageBox&)) { g_errorBoxObserver = observer; }
}  // namespace testing

}  // namespace marvek

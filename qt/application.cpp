#include "qt/application.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>
#include <new>

#include "linux/alloc_failure.h"
#include "core/alloc.h"
#include "qt/alloc_wakeup.h"
#include "qt/code_page.h"
#include "qt/shell.h"

namespace marvek {
namespace {
// How deep events are nested: at 0 the event loop itself delivers, outside any library call.
int g_depth = 0;

// A refusal met from the reserve is reported where the loop delivers an event, before and
// after it: there the program holds no library's lock and is in the middle of nothing.
void AtLoopLevel() {
    if (g_depth == 0 && MessageLoopRunning()) ReportPendingAllocFailure();
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Ties the window to its desktop entry, for Wayland compositors and docks.
    setDesktopFileName(QStringLiteral(MARVEK_APP_ID));
    idle_.setSingleShot(true);
    idle_.setInterval(15000);
    connect(&idle_, &QTimer::timeout, [] { ReleaseSpareBuffers(); });
}

void Application::speak(Language language) {
    SetCurrentLanguage(language);
    // Qt's names of the catalog's languages; English is its own source language.
    static constexpr const char* kQtNames[kLanguageCount] = {"zh_CN", "zh_TW", "ja", "ko", nullptr};
    const char* name = kQtNames[static_cast<std::size_t>(language)];
    // Kept past the application: its removal would tell every widget of a language change
    // while the program ends, asking for memory after the loop is done.
    static QTranslator toolkitWords;
    if (name && toolkitWords.load(QStringLiteral("qtbase_") + QLatin1String(name),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&toolkitWords);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    AtLoopLevel();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease) idle_.start();
    bool handled = false;
    ++g_depth;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // While the box is up a failure opens no second one: the event is dropped.
        --g_depth;
        if (!ReportBegun()) ReportBadAlloc();
        return false;
    } catch (const std::exception& e) {
        --g_depth;
        if (!ReportBegun()) ReportRuntimeError(0, Utf8ToText(e.what()));
        return false;
    } catch (...) {
        --g_depth;
        if (!ReportBegun()) ReportRuntimeError(0, Text());
        return false;
    }
    --g_depth;
    AtLoopLevel();
    return handled;
}

}  // namespace marvek

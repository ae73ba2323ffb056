#include "app/application.h"

#include <exception>
#include <new>

#include "app/shell.h"
#include "ui/code_page.h"

namespace marvek {
Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Ties the window to its desktop entry, for Wayland compositors and docks.
    setDesktopFileName(QStringLiteral(MARVEK_APP_ID));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // The toolkit throws when its own request fails; the size was noted where it failed.
        ReportAllocFailure(TakeLastFailedRequest());
    } catch (const std::exception& e) {
        ReportRuntimeError(0, Utf8ToText(e.what()));
    } catch (...) {
        ReportRuntimeError(0, Text());
    }
}

}  // namespace marvek

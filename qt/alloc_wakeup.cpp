#include "qt/alloc_wakeup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdint>

#include "core/alloc.h"
#include "linux/alloc_failure.h"
#include "window/event_gate.h"
#include "qt/shell.h"

namespace marvek {

void WatchAllocFailures() {
    SetAllocCheckpoint(&ReportPendingAllocFailure);
    const int fd = AllocWakeFd();
    if (fd < 0 || !qApp) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [fd] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
        ReportPendingAllocFailure();
    });
}

void ReportPendingAllocFailure() {
    // The report itself makes texts through the core, which checks again.
    static bool reporting = false;
    static bool blocked = false;
    if (!OnUserInterfaceThread() || reporting) return;
    if (const auto bytes = PendingRefusal()) {
        reporting = true;
        ReportAllocFailure(*bytes);
    }
    if (ReportedOutOfProcess() && !blocked) {
        blocked = true;
        BlockEvents();
    }
}

void ReportBadAlloc() {
    if (const auto bytes = PendingRefusal()) ReportAllocFailure(*bytes);
    // No refusal behind it: a size the toolkit cannot represent, or a converter that cannot be
    // made for another reason. There is no size to name.
    ReportRuntimeError(0, Text());
}

}  // namespace marvek

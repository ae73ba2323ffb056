#include "linux/memory.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "qt/shell.h"
#include "core/alloc.h"
#include "qt/code_page.h"
#include "qt/event_gate.h"

// The allocator underneath: glibc's own, under the names it exports for wrappers like this
// one. Under AddressSanitizer it is the sanitizer's, whose free() takes every block back and
// which checks and leak-tracks them; glibc's blocks would reach it as foreign pointers.
// The wrappers run before the sanitizer has set itself up (it allocates while it does), so
// their fast path must not be instrumented.
#if defined(__SANITIZE_ADDRESS__)
#define MARVEK_REAL_ALLOC(name) __interceptor_##name
#define MARVEK_ALLOC_WRAPPER __attribute__((no_sanitize("address")))
#else
#define MARVEK_REAL_ALLOC(name) __libc_##name
#define MARVEK_ALLOC_WRAPPER
#endif
extern "C" {
void* MARVEK_REAL_ALLOC(malloc)(std::size_t n);
void* MARVEK_REAL_ALLOC(calloc)(std::size_t count, std::size_t size);
void* MARVEK_REAL_ALLOC(realloc)(void* p, std::size_t n);
void* MARVEK_REAL_ALLOC(memalign)(std::size_t align, std::size_t n);
}

namespace marvek {
namespace {

// Where the one report of the process stands. It only moves forward.
enum Stage : int {
    kNone,          // nothing has failed
    kRecording,     // a refusal is being recorded (its size is not yet readable)
    kPending,       // a refusal was met from the reserve; the box is still to come
    kReporting,     // the box of this process is being built or is up
    kOutOfProcess,  // the reporting process shows the box; the failing thread ends the process
};
std::atomic<int> g_stage{kNone};
std::atomic<bool> g_boxShown{false};  // the box of this process is on the screen
std::atomic<std::int64_t> g_pendingBytes{0};

// The room the first refusal is met from, and the room the box is built in.
constexpr std::size_t kRequestReserveBytes = std::size_t{64} << 20;
constexpr std::size_t kBoxReserveBytes = std::size_t{16} << 20;
std::atomic<void*> g_requestReserve{nullptr};
std::atomic<void*> g_boxReserve{nullptr};

pthread_t g_uiThread{};
std::atomic<bool> g_uiThreadKnown{false};
int g_wakeFd = -1;      // an eventfd the user-interface thread watches
int g_reporterFd = -1;  // this process's end of the socket to the reporting process
bool g_isReporter = false;
bool g_eventsBlockedForReporter = false;

std::atomic<std::size_t> g_failAtLeast{0};
std::atomic<std::size_t> g_refuseFrom{0};

// One request as the caller made it, so that it can be made again.
struct Request {
    enum Kind { Malloc, Calloc, Realloc, Aligned } kind;
    std::size_t bytes;  // the total, as reported
    std::size_t count = 0;
    std::size_t size = 0;
    void* old = nullptr;
    std::size_t align = 0;
};

MARVEK_ALLOC_WRAPPER bool ArmedFor(std::size_t n) noexcept {
    std::size_t armed = g_failAtLeast.load(std::memory_order_relaxed);
    return armed != 0 && n >= armed && g_failAtLeast.compare_exchange_strong(armed, 0);
}

MARVEK_ALLOC_WRAPPER bool Refusing(std::size_t n) noexcept {
    const std::size_t from = g_refuseFrom.load(std::memory_order_relaxed);
    return from != 0 && n >= from;
}

MARVEK_ALLOC_WRAPPER void* Attempt(const Request& r) noexcept {
    switch (r.kind) {
    case Request::Malloc:
        return MARVEK_REAL_ALLOC(malloc)(r.bytes);
    case Request::Calloc:
        return MARVEK_REAL_ALLOC(calloc)(r.count, r.size);
    case Request::Realloc:
        return MARVEK_REAL_ALLOC(realloc)(r.old, r.bytes);
    case Request::Aligned:
        return MARVEK_REAL_ALLOC(memalign)(r.align, r.bytes);
    }
    return nullptr;
}

std::int64_t Clamp(std::size_t n) noexcept {
    return n > static_cast<std::size_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(n);
}

bool OnUiThread() noexcept {
    return g_uiThreadKnown.load(std::memory_order_acquire) && pthread_equal(pthread_self(), g_uiThread);
}

void* MapReserve(std::size_t n) noexcept {
    // Readable and writable so that it counts wherever address space or commit is limited,
    // never touched so that it costs no memory.
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void GiveBack(std::atomic<void*>& reserve, std::size_t n) noexcept {
    if (void* p = reserve.exchange(nullptr)) munmap(p, n);
}

void Wake() noexcept {
    if (g_wakeFd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(g_wakeFd, &one, sizeof one);
}

// Only system calls from here on: the caller may hold any library's lock.
[[noreturn]] void EndNow() noexcept { _exit(255); }

[[noreturn]] void Hold() noexcept {
    for (;;) pause();
}

// The message in the error box, written where no box can be shown, without a request.
void WriteMessage(std::int64_t bytes) noexcept {
    char digits[24];
    int n = 0;
    std::uint64_t v = static_cast<std::uint64_t>(bytes);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char line[96] = "运行时出错! 分配 ";
    std::size_t at = sizeof "运行时出错! 分配 " - 1;
    while (n > 0) line[at++] = digits[--n];
    for (const char* s = " 字节内存失败!\n"; *s; ++s) line[at++] = *s;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, at);
}

// Hands the size to the reporting process and waits until the user has closed its box.
void ShowBoxInReporter(std::int64_t bytes) noexcept {
    if (g_isReporter || g_reporterFd < 0) {
        WriteMessage(bytes);
        return;
    }
    if (send(g_reporterFd, &bytes, sizeof bytes, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof bytes)) {
        WriteMessage(bytes);
        return;
    }
    char ack = 0;
    while (recv(g_reporterFd, &ack, 1, 0) < 0 && errno == EINTR) {
    }
}

// A refusal nothing can meet: the box at once, out of this process; never returns.
[[noreturn]] void ReportAtOnce(std::int64_t bytes) noexcept {
    int stage = g_stage.load();
    for (;;) {
        if (stage == kReporting && g_boxShown.load()) EndNow();  // no second box
        // The box of this process is being built: only its own thread goes on, to the
        // reporting process, should the box not get the memory it needs.
        if (stage == kReporting && !OnUiThread()) Hold();
        if (stage == kOutOfProcess) Hold();  // another thread reports and ends the process
        if (stage == kRecording) {
            stage = g_stage.load();
            continue;
        }
        if (g_stage.compare_exchange_weak(stage, kOutOfProcess)) break;
    }
    Wake();  // the user-interface thread blocks the window's handlers
    ShowBoxInReporter(bytes);
    EndNow();
}

// The system refused the request. The first refusal gives back the reserve and is met after
// all; it is reported as soon as the user-interface thread is back in the program's code.
[[gnu::noinline]] void* AfterRefusal(const Request& r) noexcept {
    const std::int64_t bytes = Clamp(r.bytes);
    int expected = kNone;
    if (g_stage.compare_exchange_strong(expected, kRecording)) {
        g_pendingBytes.store(bytes);
        expected = kRecording;
        g_stage.compare_exchange_strong(expected, kPending);
        GiveBack(g_requestReserve, kRequestReserveBytes);
        Wake();
        if (!Refusing(r.bytes)) {
            if (void* p = Attempt(r)) return p;
        }
    }
    ReportAtOnce(bytes);
}

MARVEK_ALLOC_WRAPPER void* Obtain(const Request& r) noexcept {
    if (!ArmedFor(r.bytes) && !Refusing(r.bytes)) {
        if (void* p = Attempt(r)) return p;
    }
    return AfterRefusal(r);
}

// The process that shows the box when this one cannot: forked before any thread exists, it
// waits for a size; the end of this process ends it.
[[noreturn]] void RunReporter(int fd, char* programName) {
    g_isReporter = true;
    std::int64_t bytes = 0;
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof bytes)) {
        const ssize_t n = recv(fd, reinterpret_cast<char*>(&bytes) + got, sizeof bytes - got, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) _exit(0);
        if (n > 0) got += n;
    }
    g_stage.store(kReporting);
    int argc = 1;
    char* argv[] = {programName, nullptr};
    QApplication app(argc, argv);
    ShowErrorBox(RuntimeErrorText(0, Utf8ToText("分配 " + std::to_string(bytes) + " 字节内存失败!")));
    [[maybe_unused]] const ssize_t sent = send(fd, "1", 1, MSG_NOSIGNAL);
    _exit(0);
}

}  // namespace

void PrepareAllocFailureHandling(char* programName) {
    g_uiThread = pthread_self();
    g_uiThreadKnown.store(true, std::memory_order_release);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            RunReporter(ends[1], programName);
        }
        close(ends[1]);
        if (pid > 0)
            g_reporterFd = ends[0];
        else
            close(ends[0]);  // no reporting process: a refusal nothing meets is written to stderr
    }
    // After the fork: the reporting process needs neither.
    g_requestReserve.store(MapReserve(kRequestReserveBytes));
    g_boxReserve.store(MapReserve(kBoxReserveBytes));
    g_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    SetAllocCheckpoint(&ReportPendingAllocFailure);
}

void WatchAllocFailures() {
    if (g_wakeFd < 0 || !qApp) return;
    auto* notifier = new QSocketNotifier(g_wakeFd, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(g_wakeFd, &count, sizeof count);
        ReportPendingAllocFailure();
    });
}

void ReportPendingAllocFailure() {
    // The report itself makes texts through the core, which checks again.
    static bool reporting = false;
    if (!OnUiThread() || reporting) return;
    const int stage = g_stage.load();
    if (stage == kPending) {
        reporting = true;
        ReportAllocFailure(g_pendingBytes.load());
    }
    if (stage == kOutOfProcess && !g_eventsBlockedForReporter) {
        g_eventsBlockedForReporter = true;
        BlockEvents();
    }
}

void ReportBadAlloc() {
    if (g_stage.load() == kPending) ReportAllocFailure(g_pendingBytes.load());
    // No refusal behind it: a size the toolkit cannot represent, or a converter that cannot be
    // made for another reason. There is no size to name.
    ReportRuntimeError(0, Text());
}

bool BeginReport() noexcept {
    int stage = g_stage.load();
    for (;;) {
        if (stage == kReporting) return false;
        if (stage == kOutOfProcess) Hold();  // the failing thread ends the process after OK
        if (stage == kRecording) {
            stage = g_stage.load();
            continue;
        }
        if (g_stage.compare_exchange_weak(stage, kReporting)) return true;
    }
}

bool ReportBegun() noexcept {
    const int stage = g_stage.load();
    return stage == kReporting || stage == kOutOfProcess;
}

void ReleaseBoxReserve() noexcept { GiveBack(g_boxReserve, kBoxReserveBytes); }
void ErrorBoxShown() noexcept { g_boxShown.store(true); }

namespace testing {
void FailNextRequest(std::size_t atLeast) noexcept { g_failAtLeast.store(atLeast); }
void RefuseRequestsFrom(std::size_t atLeast) noexcept { g_refuseFrom.store(atLeast); }
}  // namespace testing

}  // namespace marvek

using marvek::Request;

extern "C" {

MARVEK_ALLOC_WRAPPER void* malloc(std::size_t n) noexcept { return marvek::Obtain({Request::Malloc, n}); }

MARVEK_ALLOC_WRAPPER void* calloc(std::size_t count, std::size_t size) noexcept {
    std::size_t n = 0;
    if (__builtin_mul_overflow(count, size, &n)) n = SIZE_MAX;  // refused like any request too large
    return marvek::Obtain({Request::Calloc, n, count, size});
}

MARVEK_ALLOC_WRAPPER void* realloc(void* old, std::size_t n) noexcept {
    // realloc(p, 0) frees p and may rightly give no block back.
    if (n == 0) return MARVEK_REAL_ALLOC(realloc)(old, 0);
    return marvek::Obtain({Request::Realloc, n, 0, 0, old});
}

MARVEK_ALLOC_WRAPPER void* memalign(std::size_t align, std::size_t n) noexcept {
    return marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
}

MARVEK_ALLOC_WRAPPER void* aligned_alloc(std::size_t align, std::size_t n) noexcept {
    return marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
}

MARVEK_ALLOC_WRAPPER int posix_memalign(void** out, std::size_t align, std::size_t n) noexcept {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    *out = marvek::Obtain({Request::Aligned, n, 0, 0, nullptr, align});
    return 0;
}

}  // extern "C"

// operator new takes the same path: it is never refused, so it never throws.
void* operator new(std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n) { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memalign(static_cast<std::size_t>(a), n ? n : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

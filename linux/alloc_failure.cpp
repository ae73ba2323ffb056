#include "linux/alloc_failure.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "linux/alloc_reporter.h"

namespace marvek {
namespace {

// Where the one report of the process stands. It only moves forward.
enum Stage : int {
    kNone,          // nothing has failed
    kRecording,     // the first refusal: its thread asks again, from the reserve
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

// The thread that holds the first refusal while it asks again.
constinit thread_local bool t_recorder = false;

pthread_t g_uiThread{};
std::atomic<bool> g_uiThreadKnown{false};
int g_wakeFd = -1;

std::int64_t Clamp(std::size_t n) noexcept {
    return n > static_cast<std::size_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(n);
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

// Another thread asks again for the first refusal; it decides soon where the report goes.
int AwaitRecorder() noexcept {
    sched_yield();
    return g_stage.load();
}

}  // namespace

void MarkUserInterfaceThread() noexcept {
    g_uiThread = pthread_self();
    g_uiThreadKnown.store(true, std::memory_order_release);
}

void PrepareAllocFailureState() noexcept {
    MarkUserInterfaceThread();
    g_requestReserve.store(MapReserve(kRequestReserveBytes));
    g_boxReserve.store(MapReserve(kBoxReserveBytes));
    g_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

bool OnUserInterfaceThread() noexcept {
    return g_uiThreadKnown.load(std::memory_order_acquire) && pthread_equal(pthread_self(), g_uiThread);
}

bool RecordRefusal(std::size_t bytes) noexcept {
    int expected = kNone;
    if (!g_stage.compare_exchange_strong(expected, kRecording)) return false;
    t_recorder = true;
    g_pendingBytes.store(Clamp(bytes));
    GiveBack(g_requestReserve, kRequestReserveBytes);
    return true;
}

void RefusalMet() noexcept {
    // Pending only now: had the user-interface thread seen it before, it could have begun its
    // own box for a request that then goes to the reporting process after all.
    t_recorder = false;
    g_stage.store(kPending);
    Wake();
}

void ReportRefusalAtOnce(std::size_t requested) noexcept {
    const std::int64_t bytes = Clamp(requested);
    int stage = g_stage.load();
    for (;;) {
        if (stage == kReporting && g_boxShown.load()) EndNow();  // no second box
        // The box of this process is being built: only its own thread goes on, to the
        // reporting process, should the box not get the memory it needs.
        if (stage == kReporting && !OnUserInterfaceThread()) Hold();
        if (stage == kOutOfProcess) Hold();  // another thread reports and ends the process
        if (stage == kRecording && !t_recorder) {
            stage = AwaitRecorder();
            continue;
        }
        if (g_stage.compare_exchange_weak(stage, kOutOfProcess)) break;
    }
    Wake();  // the user-interface thread blocks the window's handlers
    ShowBoxInReporter(bytes);
    EndNow();
}

int AllocWakeFd() noexcept { return g_wakeFd; }

std::optional<std::int64_t> PendingRefusal() noexcept {
    if (g_stage.load() != kPending) return std::nullopt;
    return g_pendingBytes.load();
}

bool ReportedOutOfProcess() noexcept { return g_stage.load() == kOutOfProcess; }

bool BeginReport() noexcept {
    int stage = g_stage.load();
    for (;;) {
        if (stage == kReporting) return false;
        if (stage == kOutOfProcess) Hold();  // the failing thread ends the process after OK
        if (stage == kRecording) {
            stage = AwaitRecorder();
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

}  // namespace marvek

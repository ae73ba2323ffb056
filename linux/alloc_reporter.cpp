#include "linux/alloc_reporter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace marvek {
namespace {

// NAME=FD:PID: the reporter's end of the socket, and the process that made the pair.
constexpr char kRoleVariable[] = "MARVEK_ALLOC_REPORTER";
constexpr std::string_view kRolePrefix = "MARVEK_ALLOC_REPORTER=";

int g_programFd = -1;   // in the program: its end of the socket to the reporter
int g_reporterFd = -1;  // in the reporter: its end of the socket to the program

// A decimal number from s up to `stop` (':' or the end), s moved past it; -1 if there is none.
long ParseNumber(const char*& s, char stop) noexcept {
    long v = 0;
    const char* start = s;
    while (*s >= '0' && *s <= '9' && v < 1000000000) v = v * 10 + (*s++ - '0');
    if (s == start || *s != stop) return -1;
    if (stop) ++s;
    return v;
}

// The box's message, where no box can be shown. No request: the caller may hold the allocator's
// or stdio's lock.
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

}  // namespace

void StartAllocReporter(char* const* argv) noexcept {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const std::string marker = std::string(kRolePrefix) + std::to_string(ends[1]) + ":" + std::to_string(getpid());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (!std::string_view(*e).starts_with(kRolePrefix)) env.push_back(*e);
    }
    env.push_back(const_cast<char*>(marker.c_str()));
    env.push_back(nullptr);
    // Only the reporter's end goes across: dup2 onto itself clears its close-on-exec flag in the
    // new process alone.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], ends[1]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed) {
        close(ends[0]);
        return;
    }
    g_programFd = ends[0];
}

void ShowBoxInReporter(std::int64_t bytes) noexcept {
    const ssize_t sent = g_programFd < 0 ? -1 : send(g_programFd, &bytes, sizeof bytes, MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(sizeof bytes)) {
        WriteMessage(bytes);
        return;
    }
    char ack = 0;
    while (recv(g_programFd, &ack, 1, 0) < 0 && errno == EINTR) {
    }
}

bool TakeAllocReporterRole() noexcept {
    const char* value = std::getenv(kRoleVariable);
    if (!value) return false;
    const char* s = value;
    const long fd = ParseNumber(s, ':');
    const long parent = fd < 0 ? -1 : ParseNumber(s, '\0');
    // Nothing the program starts later inherits it, whichever role this is.
    unsetenv(kRoleVariable);
    if (fd < 0 || parent <= 0) return false;
    // The role holds only for a socket of a pair the named process made: a variable left in an
    // environment by chance, or naming some other descriptor, starts the program as usual.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    if (peer.pid != static_cast<pid_t>(parent) || peer.uid != geteuid()) return false;
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    g_reporterFd = static_cast<int>(fd);
    return true;
}

std::int64_t AwaitAllocReport() noexcept {
    std::int64_t bytes = 0;
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof bytes)) {
        const ssize_t n = recv(g_reporterFd, reinterpret_cast<char*>(&bytes) + got, sizeof bytes - got, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) _exit(0);
        if (n > 0) got += n;
    }
    return bytes;
}

void FinishAllocReport() noexcept {
    [[maybe_unused]] const ssize_t sent = send(g_reporterFd, "1", 1, MSG_NOSIGNAL);
    _exit(0);
}

}  // namespace marvek

// Asks the system for more than any machine has, through one way of the C runtime, with the
// program's handling of refusals in place: writes the size that reaches the report, then ends
// with exit code 3 as the report would end the process. Without a report it writes "no report"
// and ends with 0.
//     alloc_refusal_probe malloc|calloc|realloc|new
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "win32/alloc_failure.h"

namespace {

constexpr std::size_t kHuge = std::size_t{1} << 62;  // more than any address space

void Report(std::int64_t bytes) {
    std::printf("report %lld\n", static_cast<long long>(bytes));
    std::fflush(stdout);
    ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    marvek::PrepareAllocFailureReport(&Report);
    const char* way = argv[1];
    void* volatile p = nullptr;
    if (std::strcmp(way, "malloc") == 0) p = std::malloc(kHuge);
    if (std::strcmp(way, "calloc") == 0) p = std::calloc(kHuge / 8, 8);
    if (std::strcmp(way, "realloc") == 0) p = std::realloc(std::malloc(16), kHuge);
    if (std::strcmp(way, "new") == 0) p = new (std::nothrow) char[kHuge];
    std::printf("no report (%p)\n", p);
    return 0;
}

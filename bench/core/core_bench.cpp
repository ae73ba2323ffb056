// Speed of the conversion core: TextToHex, HexToText on a TextToHex listing and on
// a messy one, RemoveSpaces on a listing, at 1 MiB and 64 MiB, beside the bandwidth reference
// (a memcpy that reads n bytes and writes 3n) and, at 64 MiB, the first touch of a fresh
// buffer. Every figure counts the operation's input bytes n. After the runs a table gives each
// operation's ratio to the reference of the same size.
//
//   build/bin/core_bench                      all of it
//   build/bin/core_bench --path=scalar        the portable path instead of the best one
//   build/bin/core_bench --benchmark_filter=/1MiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/hex_to_text.h"
#include "core/listing_check.h"
#include "core/code_paths.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "tests/core/rule_ops.h"

namespace marvek {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
Path g_path = BestPath();

std::string RandomText(std::size_t n, std::mt19937_64& rng) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(1 + rng() % 255);
    return s;
}

// A listing as a user might leave it: pairs in both cases, single digits, long pieces, runs
// of spaces, line breaks inside pieces, double-byte characters. Every piece decodes to a
// byte other than zero, so that the whole input is decoded, not just up to an early zero.
std::string MessyListing(std::size_t n, std::mt19937_64& rng) {
    static const char kHex[] = "0123456789ABCDEFabcdef";
    std::string s;
    s.reserve(n + 16);
    std::string piece;
    while (s.size() < n) {
        piece.clear();
        switch (rng() % 8) {
        case 0: piece += kHex[rng() % 22]; break;                       // one digit
        case 1: for (int k = 0; k < 4; ++k) piece += kHex[rng() % 22]; break;  // a long piece
        case 2: piece = "\r\n"; piece += kHex[rng() % 22]; break;       // a line break in a piece
        case 3:                                                         // a double-byte character
            piece += static_cast<char>(0x80 + rng() % 128);
            piece += static_cast<char>(1 + rng() % 255);
            break;
        default: piece += kHex[rng() % 22]; piece += kHex[rng() % 22]; break;  // a pair
        }
        if (PieceToByte(Text(piece)) == 0) continue;
        s += piece;
        s.append(1 + (rng() % 8 == 0 ? rng() % 3 : 0), ' ');  // mostly one space, some runs
    }
    return s;
}

// Inputs of each size, made once on first use.
struct Inputs {
    Text text;     // n random bytes, for TextToHex
    Text listing;  // a TextToHex listing of about n bytes
    Text messy;    // a messy listing of about n bytes
};
const Inputs& InputsOf(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<Inputs>> cache;
    auto& slot = cache[n];
    if (!slot) {
        std::mt19937_64 rng(n);
        slot = std::make_unique<Inputs>();
        slot->text = Text(RandomText(n, rng));
        slot->listing = TextToHex(Text(RandomText(n / 3, rng)));
        slot->messy = Text(MessyListing(n, rng));
    }
    return *slot;
}

// Page faults so far: a fresh result page costs one when it is first written.
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}
void CountFaults(benchmark::State& state, double before) {
    state.counters["faults/iter"] = benchmark::Counter((PageFaults() - before) / static_cast<double>(state.iterations()));
}

std::string SizeName(std::size_t n) { return std::to_string(n / kMiB) + "MiB"; }

void Reference(benchmark::State& state, std::size_t n) {
    std::mt19937_64 rng(1);
    const std::string src = RandomText(n, rng);
    std::vector<char> dst(3 * n, 1);  // warm: the reference measures copying, not first touch
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) std::memcpy(dst.data() + k * n, src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

template <typename Op>
void Operation(benchmark::State& state, const Text& input, Op op) {
    const double faults = PageFaults();
    for (auto _ : state) {
        Text result = op(g_path, input);
        benchmark::DoNotOptimize(result.data());
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void Check(benchmark::State& state, const Text& input) {
    for (auto _ : state) {
        ListingCheck c = CheckListingOn(g_path, input, CodePageId::k936);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Writing every byte of a freshly allocated buffer of n bytes, as a result is written.
void FirstTouch(benchmark::State& state, std::size_t n, bool hugePages) {
    const double faults = PageFaults();
    for (auto _ : state) {
        void* p = hugePages ? AllocateBytes(n) : std::malloc(n);
        std::memset(p, 0x41, n);
        benchmark::DoNotOptimize(p);
        hugePages ? FreeBytes(p, n) : std::free(p);
    }
    CountFaults(state, faults);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void Register() {
    for (std::size_t n : {kMiB, 64 * kMiB}) {
        const std::string size = SizeName(n);
        const auto add = [&](const std::string& name, auto fn) {
            benchmark::RegisterBenchmark((name + "/" + size).c_str(), fn)->Unit(benchmark::kMicrosecond)->UseRealTime();
        };
        add("Reference_memcpy_n_to_3n", [n](benchmark::State& s) { Reference(s, n); });
        add("TextToHex", [n](benchmark::State& s) { Operation(s, InputsOf(n).text, [](Path p, const Text& t) { return TextToHexOn(p, t); }); });
        // The code pages that step by the high bit share their kernels; Shift-JIS has its own.
        for (CodePageId cp : {CodePageId::k936, CodePageId::k932}) {
            const std::string in = "_" + std::to_string(static_cast<int>(cp));
            add("HexToText_listing" + in, [n, cp](benchmark::State& s) {
                Operation(s, InputsOf(n).listing, [cp](Path p, const Text& t) { return HexToTextOn(p, t, cp); });
            });
            add("HexToText_messy" + in, [n, cp](benchmark::State& s) {
                Operation(s, InputsOf(n).messy, [cp](Path p, const Text& t) { return HexToTextOn(p, t, cp); });
            });
            add("RemoveSpaces_listing" + in, [n, cp](benchmark::State& s) {
                Operation(s, InputsOf(n).listing, [cp](Path p, const Text& t) { return RemoveSpacesOn(p, t, cp); });
            });
            add("RemoveSpaces_messy" + in, [n, cp](benchmark::State& s) {
                Operation(s, InputsOf(n).messy, [cp](Path p, const Text& t) { return RemoveSpacesOn(p, t, cp); });
            });
        }
        // What the second button counts besides decoding: compare with HexToText of the same.
        add("CheckListing_listing", [n](benchmark::State& s) { Check(s, InputsOf(n).listing); });
        add("CheckListing_messy", [n](benchmark::State& s) { Check(s, InputsOf(n).messy); });
        if (n >= 64 * kMiB) {
            add("FirstTouch_4KiB_pages", [n](benchmark::State& s) { FirstTouch(s, n, false); });
            add("FirstTouch_core_alloc", [n](benchmark::State& s) { FirstTouch(s, n, true); });
        }
    }
}

// Keeps the bytes per second of every run for the table.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("bytes_per_second");
            std::string name = run.benchmark_name();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
            if (it != run.counters.end()) rates[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintTable(const std::map<std::string, double>& rates) {
    struct Row {
        const char* op;
        double target;  // as a ratio at 1 MiB; 0: none
    };
    const Row rows[] = {{"TextToHex", 0.2},          {"HexToText_listing", 0.08},      {"HexToText_messy", 0.02},
                        {"RemoveSpaces_listing", 0.1}, {"CheckListing_listing", 0},    {"CheckListing_messy", 0},
                        {"FirstTouch_4KiB_pages", 0},  {"FirstTouch_core_alloc", 0}};
    std::printf("\nPath: %s. Rates in GB/s of input bytes n; ratio = rate / memcpy reference (n read, 3n written).\n",
                g_path == Path::kAvx2 ? "avx2" : "scalar");
    std::printf("%-24s %-6s %9s %9s %8s  %s\n", "operation", "size", "GB/s", "ref GB/s", "ratio", "target (1 MiB)");
    for (std::size_t n : {kMiB, 64 * kMiB}) {
        const std::string size = SizeName(n);
        const auto ref = rates.find("Reference_memcpy_n_to_3n/" + size);
        if (ref == rates.end()) continue;
        for (const Row& row : rows) {
            const auto it = rates.find(std::string(row.op) + "/" + size);
            if (it == rates.end()) continue;
            const double ratio = it->second / ref->second;
            std::string target;
            if (row.target > 0 && n == kMiB) target = (ratio >= row.target ? ">= " : "MISSED ") + std::to_string(row.target).substr(0, 4);
            std::printf("%-24s %-6s %9.2f %9.2f %8.3f  %s\n", row.op, size.c_str(), it->second / 1e9, ref->second / 1e9,
                        ratio, target.c_str());
        }
    }
}

}  // namespace
}  // namespace marvek

int main(int argc, char** argv) {
    bool table = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--path=scalar") == 0) {
            marvek::g_path = marvek::Path::kScalar;
        } else if (std::strcmp(argv[i], "--no_table") == 0) {
            table = false;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    marvek::Register();
    marvek::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    if (table) marvek::PrintTable(collector.rates);
    benchmark::Shutdown();
    return 0;
}

// A text of 5 MiB (every byte value but zero, so Chinese characters, lone lead bytes and
// ASCII alike) through TextToHex and back through HexToText, timed, and checked to come back
// byte for byte. Needs nothing but the core, so it runs where Google Benchmark is not built,
// as in the Windows build under Wine. Prints the best of five runs; exits 1 if a byte differs.
//   build/bin/round_trip_bench [MiB]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/hex_to_text.h"
#include "core/text_to_hex.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const long mib = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5;
    const std::size_t n = static_cast<std::size_t>(std::max(1L, mib)) << 20;
    std::mt19937_64 rng(18);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(1 + rng() % 255);
    const marvek::Text text(bytes);

    double bestTo = 1e9, bestBack = 1e9;
    bool exact = true;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        const marvek::Text listing = marvek::TextToHex(text);
        const auto t1 = Clock::now();
        const marvek::Text back = marvek::HexToText(listing, marvek::CodePageId::k936);
        const auto t2 = Clock::now();
        bestTo = std::min(bestTo, std::chrono::duration<double, std::milli>(t1 - t0).count());
        bestBack = std::min(bestBack, std::chrono::duration<double, std::milli>(t2 - t1).count());
        exact = exact && back == text;
    }
    std::printf("round trip of %ld MiB: TextToHex %.1f ms, HexToText %.1f ms (best of 5), %s\n", mib,
                bestTo, bestBack, exact ? "byte-exact" : "BYTES DIFFER");
    return exact ? 0 : 1;
}

// 乱码还原's search at 10 MiB with the platform's own tables: a text of 10 MiB written in UTF-8
// and read as GBK, searched once cold (the code pages' tables made on first use, as the first
// opening of the submenu in a run does) and then warm, and the whole text converted for the
// chosen pair as 按钮1 in 936 and 按钮2 in 65001 do. Prints the figures.
//
//   build/bin/garble_bench [--smoke]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/hex_to_text.h"
#include "core/text_to_hex.h"
#include "qt/code_page.h"
#include "window/garbled_text.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    using namespace marvek;
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    // About 10 MiB of UTF-16 once garbled: three units of GBK for every two characters.
    const std::size_t units = smoke ? 4096 : (std::size_t{10} << 20 >> 1) * 2 / 3;
    const QtCodePage codePage;
    std::u16string original;
    original.reserve(units + 64);
    while (original.size() < units) original += u"人工智能的今天和明天\r\n";
    const WideText garbled = codePage.decode(CodePageId::k936, codePage.encode(CodePageId::k65001, original));

    std::vector<CodePageId> pages;
    for (const CodePageInfo& info : kCodePages) pages.push_back(info.id);
    const GarbleConverters converters{
        [&codePage](CodePageId id, std::u16string_view s) { return codePage.table(id).encode(s); },
        [&codePage](CodePageId id, std::string_view b) { return codePage.table(id).decode(b); }};

    const auto t0 = Clock::now();
    const bool may = MayBeGarbled(garbled);
    const auto t1 = Clock::now();
    GarbleAnalysis cold = FindGarbleOrigins(garbled, pages, converters);
    const auto t2 = Clock::now();
    GarbleAnalysis warm;
    double best = 1e9;
    for (int k = 0; k < (smoke ? 1 : 5); ++k) {
        const auto a = Clock::now();
        warm = FindGarbleOrigins(garbled, pages, converters);
        best = std::min(best, Ms(a, Clock::now()));
    }
    // The chosen candidate: the whole text as 按钮1 in 936, then 按钮2 in 65001.
    const auto t3 = Clock::now();
    const Text listing = TextToHex(codePage.encode(CodePageId::k936, garbled));
    const Text bytes = HexToText(listing, CodePageId::k65001);
    const WideText recovered = codePage.decode(CodePageId::k65001, bytes);
    const auto t4 = Clock::now();

    std::printf("text: %zu UTF-16 units (%.1f MiB), garbled %s\n", garbled.size(), garbled.size() * 2.0 / (1 << 20),
                may ? "(a character above U+007F)" : "(nothing to try)");
    std::printf("enabled check (whole text): %.2f ms\n", Ms(t0, t1));
    std::printf("submenu, cold (tables made on first use): %.1f ms\n", Ms(t1, t2));
    std::printf("submenu, warm (best of %d): %.1f ms\n", smoke ? 1 : 5, best);
    std::printf("first candidate: %u -> %u, %s\n", static_cast<unsigned>(warm.candidates.empty() ? 0 : unsigned(warm.candidates[0].right)),
                static_cast<unsigned>(warm.candidates.empty() ? 0 : unsigned(warm.candidates[0].wrong)),
                !warm.candidates.empty() && original.starts_with(warm.candidates[0].text) ? "the original's start" : "WRONG");
    std::printf("choosing it (whole text, encode + listing + decode): %.1f ms, %s\n", Ms(t3, t4),
                recovered == original ? "the original" : "NOT the original");
    return !warm.candidates.empty() && recovered == original ? 0 : 1;
}

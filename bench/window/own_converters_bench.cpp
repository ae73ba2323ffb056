// Speed of the project's own converters on 10 MiB of numbered lines of ASCII and Chinese, as
// a pasted log or source file would be, and on 10 MiB of Chinese alone. Every figure counts
// the encoded bytes, in both directions.
//
//   build/bin/own_converters_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "window/own_converters.h"

namespace marvek {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// About n UTF-16 units.
std::u16string MixedText(std::size_t n) {
    // Each pass appends a seven-character line number and a fixed line, stopping once `n` is
    // reached, so the result can run past `n` by up to one line; the extra reserve covers that.
    std::u16string s;
    s.reserve(n + 128);
    char number[24];
    for (int line = 1; s.size() < n; ++line) {
        std::snprintf(number, sizeof number, "%06d ", line);
        s.append(number, number + 7);
        s += u"第一行文本 for the log, 中文与ASCII混排。value=42;\r\n";
    }
    return s;
}

std::u16string ChineseText(std::size_t n) {
    std::u16string s;
    s.reserve(n);
    // Code points stay in 0x4E00..0x9DFF, stepping by 7919 modulo 0x5000: i=1 gives 0x6CEF, i=2
    // gives 0x8BDE, i=3 gives 0x5ACD.
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char16_t>(0x4E00 + (i * 7919) % 0x5000);
    return s;
}

const std::u16string& Input(int kind) {
    // Both texts are built on the first call and then shared by every benchmark. Kind 0 gives the
    // mixed text and any other kind gives the Chinese one.
    static const std::u16string mixed = MixedText(10 * kMiB), chinese = ChineseText(10 * kMiB / 2);
    return kind == 0 ? mixed : chinese;
}

template <typename Converter>
const Converter& ConverterOf() {
    // One converter of each type is built once, so its setup stays out of the timed loops;
    // Gb18030Tables times that setup on its own.
    static const Converter converter;
    return converter;
}

template <typename Converter>
void Encode(benchmark::State& state) {
    const Converter& converter = ConverterOf<Converter>();
    const std::u16string& text = Input(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Text t = converter.encode(text);
        // The encoded size is taken from the last pass, so throughput counts output bytes.
        bytes = t.size();
        benchmark::DoNotOptimize(t.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <typename Converter>
void Decode(benchmark::State& state) {
    const Converter& converter = ConverterOf<Converter>();
    // Encoding happens once, before the loop, so only decoding is timed.
    const Text bytes = converter.encode(Input(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const WideText s = converter.decode(bytes.view());
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void Gb18030Tables(benchmark::State& state) {
    for (auto _ : state) {
        Gb18030Converter converter;
        benchmark::DoNotOptimize(&converter);
    }
}

// Arg 0 runs the mixed text and Arg 1 the Chinese one.
BENCHMARK(Encode<Utf8Converter>)->ArgName("chinese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode<Utf8Converter>)->ArgName("chinese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode<Gb18030Converter>)->ArgName("chinese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode<Gb18030Converter>)->ArgName("chinese")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Gb18030Tables)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marvek

BENCHMARK_MAIN();

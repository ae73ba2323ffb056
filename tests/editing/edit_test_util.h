// What the editing tests share: texts, random sizes, and a measure of fixed widths.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editing/char_widths.h"
#include "editing/edit_box_lines.h"

namespace marvek::testing {

inline std::u16string Repeat(std::u16string_view unit, std::size_t times) {
    std::u16string s;
    s.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Readable in a failure message: ASCII as itself, anything else as \uXXXX.
inline std::string Printable(std::u16string_view s) {
    std::string out;
    for (char16_t u : s) {
        if (u >= 0x20 && u < 0x7F) {
            out += static_cast<char>(u);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(u));
            out += buf;
        }
    }
    return out;
}

inline std::vector<Offset> Starts(const EditBoxLines& l) {
    std::vector<Offset> out;
    for (Offset i = 0; l.hasLine(i); ++i) out.push_back(l.lineStart(i));
    return out;
}

// Seeds for the random tests: the given ones, or the one in the environment variable, so
// that a failure names a seed that replays alone.
inline std::vector<std::uint32_t> Seeds(const char* variable, std::vector<std::uint32_t> seeds) {
    if (const char* only = std::getenv(variable); only && *only) return {static_cast<std::uint32_t>(std::atol(only))};
    return seeds;
}

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    // 0 to n - 1.
    Offset below(Offset n) { return std::uniform_int_distribution<Offset>(0, std::max<Offset>(n, 1) - 1)(engine_); }
    // Sizes spread evenly over their magnitude, from 1 to max.
    Offset anySize(Offset max) {
        const double e = std::uniform_real_distribution<double>(0, 1)(engine_) * std::log(double(max));
        return std::clamp<Offset>(Offset(std::exp(e)), 1, max);
    }

private:
    std::mt19937 engine_;
};

// Every character one unit wide, as a monospaced font draws Latin, and ideographs two.
class FixedMeasure : public TextMeasure {
public:
    double unitWidth(char16_t u) const override { return u >= 0x2E80 ? 2.0 : 1.0; }
    double codePointWidth(char32_t) const override { return 2.0; }
};

}  // namespace marvek::testing

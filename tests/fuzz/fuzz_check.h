// What the fuzz targets share: the paths to try and a check that stops the run with the
// input in hex, so that the crash file libFuzzer writes comes with a readable account.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/text.h"
#include "test_util.h"

namespace marvek::fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view input, const char* path) {
    std::fprintf(stderr, "\nFAILED: %s (path %s)\ninput: %s\n", what, path, testing::HexOf(input, 256).c_str());
    std::abort();
}

inline bool HoldsZeroByte(const Text& t) { return t.view().find('\0') != std::string_view::npos; }

// The Text a buffer makes: the bytes before its first zero byte.
inline std::string_view TextPart(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace marvek::fuzz

#define MARVEK_FUZZ_CHECK(cond, input, path) \
    do {                                     \
        if (!(cond)) ::marvek::fuzz::Fail(#cond, input, path); \
    } while (0)

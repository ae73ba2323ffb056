// Helpers shared by the core's tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/code_paths.h"
#include "core/text.h"

namespace marvek::testing {

// Every path this machine can run, kScalar first.
inline std::vector<Path> AvailablePaths() {
    std::vector<Path> paths{Path::kScalar};
    if (PathAvailable(Path::kAvx2)) paths.push_back(Path::kAvx2);
    return paths;
}

inline const char* PathName(Path path) { return path == Path::kAvx2 ? "avx2" : "scalar"; }

// "41 D6 D0": the bytes as hex, for readable failure messages (cut after max bytes).
inline std::string HexOf(std::string_view bytes, std::size_t max = 96) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
        s += buf;
    }
    if (bytes.size() > max) s += "... (" + std::to_string(bytes.size()) + " bytes)";
    return s;
}

}  // namespace marvek::testing

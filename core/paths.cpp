#include "core/paths.h"

namespace marvek {

bool PathAvailable(Path path) noexcept {
    switch (path) {
    case Path::kScalar:
        return true;
    case Path::kAvx2:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
        return false;
#endif
    }
    return false;
}

Path BestPath() noexcept {
    static const Path best = PathAvailable(Path::kAvx2) ? Path::kAvx2 : Path::kScalar;
    return best;
}

}  // namespace marvek

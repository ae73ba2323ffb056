#include "core/paths.h"

#include "core/kernels.h"

namespace marvek {

bool PathAvailable(Path path) noexcept {
    switch (path) {
    case Path::kScalar:
        return true;
    case Path::kAvx2:
#if MARVEK_HAVE_AVX2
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

namespace kernels {

const Set& For([[maybe_unused]] Path path) noexcept {
    static constexpr Set kScalar{EncodeScalar, DecodeScalar, RemoveSpacesScalar};
#if MARVEK_HAVE_AVX2
    static constexpr Set kAvx2{EncodeAvx2, DecodeAvx2, RemoveSpacesAvx2};
    if (path == Path::kAvx2 && PathAvailable(Path::kAvx2)) return kAvx2;
#endif
    return kScalar;
}

}  // namespace kernels

}  // namespace marvek

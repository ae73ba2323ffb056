// The kernel sets, one per code path, and the choice of the path this processor runs.
#include "core/code_paths.h"

#include "core/detail/kernels.h"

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
namespace {
// Each kernel that steps by characters once per Stepping, in the order of its values.
#define MARVEK_PER_STEPPING(kernel)                                                                 \
    {                                                                                               \
        kernel<Stepping::kHighBit>, kernel<Stepping::kShiftJis>, kernel<Stepping::kGb18030>,        \
            kernel<Stepping::kUtf8>, kernel<Stepping::kSingleByte>                                  \
    }
constexpr Set kScalar{EncodeScalar, MARVEK_PER_STEPPING(DecodeScalar), MARVEK_PER_STEPPING(RemoveSpacesScalar),
                      MARVEK_PER_STEPPING(CheckListingScalar)};
static_assert(Index(Stepping::kHighBit) == 0 && Index(Stepping::kShiftJis) == 1 && Index(Stepping::kGb18030) == 2 &&
              Index(Stepping::kUtf8) == 3 && Index(Stepping::kSingleByte) == 4);
// A set not compiled in is the scalar one.
#if MARVEK_HAVE_AVX2
constexpr Set kAvx2{EncodeAvx2, MARVEK_PER_STEPPING(DecodeAvx2), MARVEK_PER_STEPPING(RemoveSpacesAvx2),
                    MARVEK_PER_STEPPING(CheckListingAvx2)};
#else
constexpr const Set& kAvx2 = kScalar;
#endif
#undef MARVEK_PER_STEPPING
}  // namespace

const Set& For(Path path) noexcept { return path == Path::kAvx2 && PathAvailable(Path::kAvx2) ? kAvx2 : kScalar; }

}  // namespace kernels

}  // namespace marvek

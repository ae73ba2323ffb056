// The compact list of line starts against a plain vector of offsets: random appends, cuts
// and replacements across its marks, every lookup compared after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editing/line_starts.h"
#include "tests/editing/edit_test_util.h"

namespace marvek {
namespace {

using testing::Random;
using testing::Seeds;

::testing::AssertionResult SameAs(const LineStarts& got, const std::vector<Offset>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "size " << got.size() << " vs " << want.size();
    if (got.back() != want.back()) return ::testing::AssertionFailure() << "back " << got.back() << " vs " << want.back();
    LineStarts::Cursor c(got, 0);
    for (std::size_t i = 0; i < want.size(); ++i, ++c) {
        if (got[i] != want[i] || *c != want[i])
            return ::testing::AssertionFailure() << "entry " << i << ": " << got[i] << " / cursor " << *c << " vs " << want[i];
    }
    // Lookups at every entry, beside it and between entries.
    for (std::size_t i = 0; i < want.size(); ++i) {
        for (const Offset pos : {want[i] - 1, want[i], want[i] + 1}) {
            const auto up = static_cast<std::size_t>(std::upper_bound(want.begin(), want.end(), pos) - want.begin());
            if (got.upperBound(pos) != up)
                return ::testing::AssertionFailure() << "upperBound(" << pos << ") " << got.upperBound(pos) << " vs " << up;
            const std::size_t from = i / 2;
            const auto low = static_cast<std::size_t>(std::lower_bound(want.begin() + static_cast<std::ptrdiff_t>(from), want.end(), pos) - want.begin());
            if (got.lowerBound(from, pos) != low)
                return ::testing::AssertionFailure() << "lowerBound(" << from << ", " << pos << ") " << got.lowerBound(from, pos) << " vs " << low;
        }
    }
    return ::testing::AssertionSuccess();
}

class LineStartsRandom : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LineStartsRandom, AgreeWithOffsets) {
    Random rng(GetParam());
    LineStarts got;
    std::vector<Offset> want{0};
    // Distances up to the longest a line may have, and short ones.
    auto distance = [&] { return rng.below(4) == 0 ? 1 + rng.below(LineStarts::kMaxDistance) : 1 + rng.below(40); };
    for (int step = 0; step < 300; ++step) {
        const Offset how = rng.below(6);
        if (how <= 1) {
            for (Offset n = rng.anySize(300); n > 0; --n) {
                want.push_back(want.back() + distance());
                got.push_back(want.back());
            }
        } else if (how == 2) {
            const auto n = static_cast<std::size_t>(1 + rng.below(static_cast<Offset>(want.size())));
            want.resize(n);
            got.truncate(n);
        } else {
            // Entries [from, to) give way to fresh ones; the rest move by the change in length.
            const auto from = static_cast<std::size_t>(1 + rng.below(static_cast<Offset>(want.size())));
            const auto to = std::min(want.size(), from + static_cast<std::size_t>(rng.below(how == 3 ? 3 : 200)));
            std::vector<Offset> fresh;
            Offset at = want[from - 1];
            const Offset count = how == 3 ? static_cast<Offset>(to - from) : rng.below(200);
            for (Offset i = 0; i < count; ++i) fresh.push_back(at += distance());
            Offset delta = 0;
            if (to < want.size()) {
                // The first kept entry lands past the fresh ones, by at most the longest distance.
                const Offset kept = at + distance();
                delta = kept - want[to];
            }
            std::vector<Offset> next(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(from));
            next.insert(next.end(), fresh.begin(), fresh.end());
            for (std::size_t i = to; i < want.size(); ++i) next.push_back(want[i] + delta);
            want = std::move(next);
            got.replace(from, to, fresh, delta);
        }
        ASSERT_TRUE(SameAs(got, want)) << "seed " << GetParam() << " step " << step << " (" << how << ")";
    }
    got.clear();
    ASSERT_TRUE(SameAs(got, {0}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, LineStartsRandom, ::testing::ValuesIn(Seeds("LINE_STARTS_SEED", {1, 2, 3, 4})));

}  // namespace
}  // namespace marvek

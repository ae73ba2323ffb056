// The vector counts against a plain count, at lengths around their steps and past the point
// where their lane counts are summed, with matches at both ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/ascii.h"

namespace marvek {
namespace {

TEST(Counts, AgreeWithAPlainCount) {
    std::mt19937 random(7);
    for (const std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 33u, 262'135u, 262'144u, 1'048'593u}) {
        for (const int density : {0, 3, 100}) {  // percent of units that match
            std::u16string units(n, u'a');
            std::string bytes(n, 'a');
            for (std::size_t i = 0; i < n; ++i) {
                if (static_cast<int>(random() % 100) < density || (density > 0 && (i == 0 || i + 1 == n))) {
                    units[i] = random() % 2 ? u'?' : u'\u4E2D';
                    bytes[i] = '?';
                }
            }
            const std::size_t question = std::count(units.begin(), units.end(), u'?');
            const std::size_t high = std::count_if(units.begin(), units.end(), [](char16_t u) { return u >= 0x80; });
            EXPECT_EQ(CountEqual(units.data(), n, u'?'), question) << n << " " << density;
            EXPECT_EQ(CountAbove0x7F(units.data(), n), high) << n << " " << density;
            EXPECT_EQ(CountEqual(bytes.data(), n, '?'), std::count(bytes.begin(), bytes.end(), '?')) << n;
        }
    }
    // The sign bit of a unit or a byte is no match of its own.
    const std::u16string edges = u"\u0080\u007F\uFF80\u8000\uFFFF";
    EXPECT_EQ(CountAbove0x7F(edges.data(), edges.size()), 4u);
    const std::string high(40, '\xBF');
    EXPECT_EQ(CountEqual(high.data(), high.size(), '?'), 0u);
    EXPECT_EQ(CountEqual(high.data(), high.size(), '\xBF'), 40u);
}

}  // namespace
}  // namespace marvek

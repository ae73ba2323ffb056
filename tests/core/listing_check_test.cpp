// CheckListing on the listings a user meets; the differential test covers the rest.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/listing_check.h"
#include "test_util.h"

namespace marvek {
namespace {

// One listing and the ListingCheck it must give. When a listing has no odd piece, both the first
// odd piece and its first byte are -1, as in the Empty case.
struct Case {
    const char* name;
    std::string listing;
    ListingCheck expected;  // pieces, odd pieces, first odd piece, its first byte
};

// Test names and failures show the case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CheckListingCases : public ::testing::TestWithParam<Case> {};

// Each field is compared on its own, so a failure names which count went wrong and on which path.
// Every case runs in code page 936 only.
TEST_P(CheckListingCases, OnEveryPath) {
    const Case& c = GetParam();
    for (Path path : testing::AvailablePaths()) {
        const ListingCheck got = CheckListingOn(path, Text(c.listing), CodePageId::k936);
        EXPECT_EQ(got.pieces, c.expected.pieces) << testing::PathName(path);
        EXPECT_EQ(got.oddPieces, c.expected.oddPieces) << testing::PathName(path);
        EXPECT_EQ(got.firstOddPiece, c.expected.firstOddPiece) << testing::PathName(path);
        EXPECT_EQ(got.firstOddByte, c.expected.firstOddByte) << testing::PathName(path);
    }
}

// Each "4a " is three bytes, so piece k of the run starts at byte 3k. After Pairs(100), the piece
// "4" is piece 100 at byte 300.
std::string Pairs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "4a ";
    return s;
}

// In TwoOddPiecesFarApart, the two final spaces each close an empty piece, and an empty piece is
// odd, which gives 143 pieces and 3 odd ones.
const Case kCases[] = {
    {"Empty", "", {0, 0, -1, -1}},
    {"ListingWithFinalSpace", "41 42 43 ", {3, 0, -1, -1}},
    {"ListingWithoutFinalSpace", "41 42 43", {3, 0, -1, -1}},
    {"LowerCaseDigitsAreDigits", "7a ff ", {2, 0, -1, -1}},
    {"SpacesRemoved", "414243", {1, 1, 0, 0}},
    {"DoubledSpaceIsAnEmptyPiece", "41  42", {3, 1, 1, 3}},
    {"LeadingSpace", " 41", {2, 1, 0, 0}},
    {"OneDigitAndLetterPastF", "41 4 G0 ", {3, 2, 1, 3}},
    {"LineBreakBelongsToTheNextPiece", "41 \r\n42 ", {2, 1, 1, 3}},
    {"DoubleByteCharacter", "41 \xD6\xD0 42", {3, 1, 1, 3}},
    {"SpaceAfterHighByteIsNoSeparator", "\xB0 41", {1, 1, 0, 0}},
    {"LoneHighByteAtTheEnd", "41 \xB0", {2, 1, 1, 3}},
    {"OddPieceAfterManyGoodOnes", Pairs(100) + "4 " + Pairs(40), {141, 1, 100, 300}},
    {"TwoOddPiecesFarApart", Pairs(70) + "x " + Pairs(70) + "  ", {143, 3, 70, 210}},
};

INSTANTIATE_TEST_SUITE_P(Core, CheckListingCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marvek

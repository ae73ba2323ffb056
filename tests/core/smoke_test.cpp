/*
 * Runs "AB" through the three conversions on the default path in code page 936: the listing "41 42
 * " decodes back to "AB" and loses its spaces.
 */
#include <gtest/gtest.h>

#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"

namespace marvek {
namespace {

TEST(Core, TypicalUse) {
    const Text hex = TextToHex(Text("AB"));
    EXPECT_EQ(hex.view(), "41 42 ");
    EXPECT_EQ(HexToText(hex, CodePageId::k936).view(), "AB");
    EXPECT_EQ(RemoveSpaces(hex, CodePageId::k936).view(), "4142");
}

}  // namespace
}  // namespace marvek

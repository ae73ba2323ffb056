// The byte classes of core/code_pages.h against the code pages the window converts with (the
// toolkit's converters and the project's fixes): every byte alone, every lead byte with every
// byte after it, and every character of the first plane, in every code page offered.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/code_pages.h"
#include "qt/code_page.h"

namespace marvek {
namespace {

std::string Hex(int b) { return QString::number(b, 16).toStdString(); }

class CodePageClasses : public ::testing::TestWithParam<CodePageId> {
protected:
    const ByteClasses& classes = ClassesOf(GetParam());
    const CodePageTable& table = QtCodePage().table(GetParam());

    // What the window shows for a byte at the end of a text, or after a lead byte it ends.
    char16_t aloneAs(std::uint8_t b) const { return classes.isLead(b) ? kUnshown : classes.single(b); }
};

TEST_P(CodePageClasses, EveryByteAlone) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::u16string shown = table.decode(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(shown.size(), 1u) << Hex(b);
        EXPECT_EQ(shown[0], aloneAs(byte)) << Hex(b);
    }
}

// A lead byte and a trail byte are one character of the first plane, never U+FFFD nor one of
// the single bytes' characters ('?' where the code page assigns the pair nothing); a lead byte
// before any other byte is U+FFFD, and the other byte stands for itself.
TEST_P(CodePageClasses, EveryLeadByteWithEveryByteAfterIt) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!classes.isLead(static_cast<std::uint8_t>(lead))) continue;
        for (int b = 1; b < 256; ++b) {
            const auto second = static_cast<std::uint8_t>(b);
            const std::u16string shown = table.decode(std::string{static_cast<char>(lead), static_cast<char>(second)});
            const std::string where = Hex(lead) + " " + Hex(b);
            if (classes.isTrail(second)) {
                ASSERT_EQ(shown.size(), 1u) << where;
                EXPECT_TRUE(shown[0] == u'?' || shown[0] >= 0x80) << where;
                EXPECT_FALSE(shown[0] >= 0xD800 && shown[0] <= 0xDFFF) << where;
                EXPECT_NE(shown[0], kUnshown) << where;
                EXPECT_FALSE(classes.isSingleUnit(shown[0])) << where;
            } else {
                ASSERT_EQ(shown.size(), 2u) << where;
                EXPECT_EQ(shown[0], kUnshown) << where;
                EXPECT_EQ(shown[1], aloneAs(second)) << where;
            }
        }
    }
}

// A character is its own code below U+0080, a single byte above if it is one of the single
// bytes' characters, a lead and a trail byte otherwise, or "?" when the code page lacks it.
TEST_P(CodePageClasses, EveryCharacterOfTheFirstPlane) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const char16_t unit = static_cast<char16_t>(c);
        const std::string bytes(table.encode(std::u16string_view(&unit, 1)).view());
        const std::string where = "U+" + Hex(static_cast<int>(c));
        if (c < 0x80) {
            EXPECT_EQ(bytes, std::string(1, static_cast<char>(c))) << where;
        } else if (classes.isSingleUnit(unit)) {
            ASSERT_EQ(bytes.size(), 1u) << where;
            EXPECT_EQ(classes.single(static_cast<std::uint8_t>(bytes[0])), unit) << where;
        } else if (bytes != "?") {
            ASSERT_EQ(bytes.size(), 2u) << where;
            EXPECT_TRUE(classes.isLead(static_cast<std::uint8_t>(bytes[0]))) << where;
            EXPECT_TRUE(classes.isTrail(static_cast<std::uint8_t>(bytes[1]))) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageClasses,
                         ::testing::Values(CodePageId::k936, CodePageId::k950, CodePageId::k932, CodePageId::k949),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace marvek

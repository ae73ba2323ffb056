// The byte classes of core/code_page_936.h against the toolkit's converter, which the window
// converts with: every byte alone, every lead byte with every byte after it, and every
// character of the first plane.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "core/code_page_936.h"
#include "qt/code_page.h"

namespace marvek {
namespace {

// What the converter shows for a byte at the end of a text, or after a lead byte it ends.
char16_t AloneAs(std::uint8_t b) {
    if (cp936::IsLeadByte(b)) return cp936::kUnshown;
    if (b == 0x80) return cp936::kByte80;
    if (b == 0xFF) return cp936::kByteFF;
    return b;
}

std::string Hex(std::uint8_t b) { return QString::number(b, 16).toStdString(); }

TEST(CodePage936, EveryByteAlone) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const QString shown = TextToQString(Text(std::string(1, static_cast<char>(byte))));
        ASSERT_EQ(shown.size(), 1) << Hex(byte);
        EXPECT_EQ(shown[0].unicode(), AloneAs(byte)) << Hex(byte);
    }
}

// A lead byte and a trail byte are one character of the first plane, never U+FFFD; a lead
// byte before any other byte is U+FFFD, and the other byte stands for itself.
TEST(CodePage936, EveryLeadByteWithEveryByteAfterIt) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!cp936::IsLeadByte(static_cast<std::uint8_t>(lead))) continue;
        for (int b = 1; b < 256; ++b) {
            const auto second = static_cast<std::uint8_t>(b);
            const QString shown = TextToQString(Text(std::string{static_cast<char>(lead), static_cast<char>(second)}));
            const std::string where = Hex(static_cast<std::uint8_t>(lead)) + " " + Hex(second);
            if (cp936::IsTrailByte(second)) {
                ASSERT_EQ(shown.size(), 1) << where;
                EXPECT_FALSE(shown[0].isSurrogate()) << where;
                EXPECT_NE(shown[0].unicode(), cp936::kUnshown) << where;
            } else {
                ASSERT_EQ(shown.size(), 2) << where;
                EXPECT_EQ(shown[0].unicode(), cp936::kUnshown) << where;
                EXPECT_EQ(shown[1].unicode(), AloneAs(second)) << where;
            }
        }
    }
}

// A character is its own code below U+0080, 80 or FF if it is one of the two single bytes
// above, a lead and a trail byte otherwise, or "?" when the code page lacks it.
TEST(CodePage936, EveryCharacterOfTheFirstPlane) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        const QChar ch(static_cast<char16_t>(c));
        if (ch.isSurrogate()) continue;
        const std::string bytes(QStringToText(QStringView(&ch, 1)).view());
        const std::string where = "U+" + QString::number(c, 16).toStdString();
        if (c < 0x80) {
            EXPECT_EQ(bytes, std::string(1, static_cast<char>(c))) << where;
        } else if (c == cp936::kByte80 || c == cp936::kByteFF) {
            EXPECT_EQ(bytes, std::string(1, static_cast<char>(c == cp936::kByte80 ? 0x80 : 0xFF))) << where;
        } else if (bytes != "?") {
            ASSERT_EQ(bytes.size(), 2u) << where;
            EXPECT_TRUE(cp936::IsLeadByte(static_cast<std::uint8_t>(bytes[0]))) << where;
            EXPECT_TRUE(cp936::IsTrailByte(static_cast<std::uint8_t>(bytes[1]))) << where;
        }
    }
}

}  // namespace
}  // namespace marvek

// The byte classes of core/code_pages.h against the toolkit's own converters, read raw, before
// the tables put Windows' rules over them: every byte alone, every lead byte with every byte
// after it, and every character of the first plane, in every code page offered. A converter
// that comes to read a byte otherwise fails here, and so does one that stops parting from
// Windows where it parts now.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "qt/code_page.h"

namespace marvek {
namespace {

std::string Hex(int b) { return QString::number(b, 16).toStdString(); }

// Where a converter parts from Windows today, as window/code_page_table.h takes it.
struct Parting {
    char16_t unreadable;        // what it gives for a lead byte that the next byte does not complete
    std::u16string_view swaps;  // the control codes it exchanges, byte after byte: 1A gives 1C, ...
    std::string_view lacking;   // the single bytes above 7F it has no character for
};

Parting PartingOf(CodePageId id) {
    // windows-31j: ICU's substitute for what it cannot read, the control codes of IBM's Shift-JIS.
    if (id == CodePageId::k932) return {u'\x1A', u"\x1A\x1C\x7F", "\x80\xA0\xFD\xFE\xFF"};
    return {kReplacement, u"", ""};
}

class CodePageClasses : public ::testing::TestWithParam<CodePageId> {
protected:
    const ByteClasses& classes = ClassesOf(GetParam());
    const Parting parting = PartingOf(GetParam());

    // The converter's text for bytes, and its bytes for one unit, as it gives them.
    std::u16string raw(std::string_view bytes) {
        const QString s = decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
    }
    std::string raw(char16_t unit) {
        char out[8];
        return std::string(out, static_cast<std::size_t>(encoder_.appendToBuffer(out, QStringView(&unit, 1)) - out));
    }

    bool lacks(char b) const { return parting.lacking.find(b) != std::string_view::npos; }
    // The byte above 7F whose character a unit is, by the classes.
    char byteOf(char16_t unit) const {
        for (int b = 0x80; b < 0x100; ++b)
            if (!classes.isLead(static_cast<std::uint8_t>(b)) && classes.single(static_cast<std::uint8_t>(b)) == unit)
                return static_cast<char>(b);
        return 0;
    }
    // What the converter reads a byte as that is a character by itself.
    char16_t alone(std::uint8_t b) const {
        if (lacks(static_cast<char>(b))) return parting.unreadable;
        const std::size_t swap = parting.swaps.find(b);
        if (swap != std::u16string_view::npos) return parting.swaps[(swap + 1) % parting.swaps.size()];
        return classes.single(b);
    }

private:
    QStringDecoder decoder_{QtCodePageName(GetParam()), QStringConverter::Flag::Stateless};
    QStringEncoder encoder_{QtCodePageName(GetParam()), QStringConverter::Flag::Stateless};
};

// A lead byte alone is the start of a character still to come; any other byte is one.
TEST_P(CodePageClasses, EveryByteAlone) {
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::u16string shown = raw(std::string(1, static_cast<char>(byte)));
        if (classes.isLead(byte)) {
            EXPECT_EQ(shown, u"") << Hex(b);
        } else {
            ASSERT_EQ(shown.size(), 1u) << Hex(b);
            EXPECT_EQ(shown[0], alone(byte)) << Hex(b);
        }
    }
}

// A lead byte and a trail byte are one character of the first plane, never one of the single
// bytes' characters (U+FFFD where the code page assigns the pair nothing); before any other
// byte, a lead byte is unreadable, and the other byte is read alone or swallowed.
TEST_P(CodePageClasses, EveryLeadByteWithEveryByteAfterIt) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!classes.isLead(static_cast<std::uint8_t>(lead))) continue;
        for (int b = 1; b < 256; ++b) {
            const auto second = static_cast<std::uint8_t>(b);
            const std::u16string shown = raw(std::string{static_cast<char>(lead), static_cast<char>(second)});
            const std::string where = Hex(lead) + " " + Hex(b);
            if (classes.isTrail(second)) {
                ASSERT_EQ(shown.size(), 1u) << where;
                EXPECT_GE(shown[0], 0x80) << where;
                EXPECT_FALSE(shown[0] >= 0xD800 && shown[0] <= 0xDFFF) << where;
                EXPECT_FALSE(classes.isSingleUnit(shown[0])) << where;
            } else {
                ASSERT_FALSE(shown.empty()) << where;
                EXPECT_EQ(shown[0], parting.unreadable) << where;
                if (shown.size() > 1) {
                    EXPECT_EQ(shown.substr(1), std::u16string(1, alone(second))) << where;
                }
            }
        }
    }
}

// A character is its own code below U+0080, a single byte above if it is one of the single
// bytes' characters, a lead and a trail byte otherwise; or nothing, or the converter's
// substitute, when the code page lacks it.
TEST_P(CodePageClasses, EveryCharacterOfTheFirstPlane) {
    const std::string substitute = raw(u'\uFFFF');
    ASSERT_FALSE(substitute.empty());
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const char16_t unit = static_cast<char16_t>(c);
        const std::string bytes = raw(unit);
        const std::string where = "U+" + Hex(static_cast<int>(c));
        if (c < 0x80) {
            ASSERT_EQ(bytes.size(), 1u) << where;
            EXPECT_EQ(alone(static_cast<std::uint8_t>(bytes[0])), unit) << where;
        } else if (classes.isSingleUnit(unit)) {
            const char b = byteOf(unit);
            EXPECT_EQ(bytes, lacks(b) ? substitute : std::string(1, b)) << where;
        } else if (!bytes.empty() && bytes != substitute) {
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

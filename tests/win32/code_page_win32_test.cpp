// The Windows boundary to the code pages: every character becomes a real character of the
// code page or one question mark, none vanishes, and the bytes are those of the code page
// asked for, whatever the system's ANSI code page is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include <windows.h>

#include "core/code_pages.h"
#include "core/text.h"
#include "win32/code_page_win32.h"

namespace marvek {
namespace {

// wchar_t is a UTF-16 unit on Windows.
std::u16string_view Units(std::wstring_view s) { return {reinterpret_cast<const char16_t*>(s.data()), s.size()}; }

struct EncodeCase {
    const char* name;
    std::wstring_view text;
    std::string_view bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, GivesTheCodePagesBytes) {
    EXPECT_EQ(CodePageWin32().encode(CodePageId::k936, Units(GetParam().text)).view(), GetParam().bytes);
}

// No best fit: a character that the code page lacks is never turned into a look-alike.
INSTANTIATE_TEST_SUITE_P(
    Characters, Encode,
    ::testing::Values(
        EncodeCase{"ChineseAndTheEuroSign", L"\u4E2D\u20ACA", "\xD6\xD0\x80" "A"},
        EncodeCase{"FullWidthSpaceAndCrLf", L"\u3000\r\n", "\xA1\xA1\r\n"},
        EncodeCase{"NoBestFit", L"\u00E4\u00E9", "?\xA8\xA6"},
        EncodeCase{"InvisibleCharacters", L"A\u200BB\u00ADC\uFEFFD", "A?B?C?D"},
        EncodeCase{"VariationSelector", L"\u4E2D\uFE0F", "\xD6\xD0?"},
        EncodeCase{"BeyondTheBasicPlane", L"\U0001F600A", "?A"},
        EncodeCase{"LoneHighSurrogateLast", L"A\xD800", "A?"},
        EncodeCase{"LoneHighSurrogateInside", L"\xD800" L"A", "?A"},
        EncodeCase{"LowBeforeHigh", L"\xDC00\xD800", "??"},
        EncodeCase{"EndsAtU0000", std::wstring_view(L"A\0B", 3), "A"},
        EncodeCase{"U0000First", std::wstring_view(L"\0B", 2), ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::wstring_view text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesThePlatformsText) {
    EXPECT_EQ(CodePageWin32().decode(CodePageId::k936, Text(GetParam().bytes)), Units(GetParam().text));
}

// Bytes that form no character: a lead byte with no trail byte after it becomes U+FFFD and
// the byte after it stays itself, as in the Linux build (Windows' converter alone would give
// one '?' for both).
INSTANTIATE_TEST_SUITE_P(
    Bytes, Decode,
    ::testing::Values(
        DecodeCase{"ChineseEuroFullWidthSpaceCrLf", "\xD6\xD0\x80" "A\xA1\xA1\r\n", L"\u4E2D\u20ACA\u3000\r\n"},
        DecodeCase{"Empty", "", L""},
        DecodeCase{"ByteFF", "\xFF", L"\uF8F5"},
        DecodeCase{"UserDefinedArea", "\xAA\xA1", L"\uE000"},
        DecodeCase{"LeadByteLast", "A\x81", L"A\uFFFD"},
        DecodeCase{"LeadByteBeforeALineFeed", "\x81\nB", L"\uFFFD\nB"},
        DecodeCase{"LeadByteBeforeADigit", "\x81" "0B", L"\uFFFD" L"0B"},
        DecodeCase{"LeadByteBefore7F", "\xD6\x7F\xD6\xD0", L"\uFFFD\x7F\u4E2D"},
        DecodeCase{"LeadByteBeforeFF", "\x81\xFF", L"\uFFFD\uF8F5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The byte rules of core/code_pages.h, which the Linux build follows where its converters part
// from Windows', against Windows' own converter, raw: each single byte above 7F, what it shows
// for an unassigned pair, and the ideographic space; then 中 in each code page through the
// window's boundary.
TEST(CodePageWin32, ByteRulesAreWindows) {
    const CodePageWin32 boundary;
    const std::pair<CodePageId, std::string_view> zhong[] = {
        {CodePageId::k936, "\xD6\xD0"}, {CodePageId::k950, "\xA4\xA4"}, {CodePageId::k932, "\x92\x86"}, {CodePageId::k949, "\xF1\xE9"}};
    for (const auto& [id, bytes] : zhong) {
        const ByteClasses& c = ClassesOf(id);
        const UINT number = static_cast<UINT>(id);
        SCOPED_TRACE(number);
        wchar_t out[4];
        for (int b = 0x80; b < 0x100; ++b) {
            if (c.isLead(static_cast<std::uint8_t>(b))) continue;
            const char one[] = {static_cast<char>(b)};
            ASSERT_EQ(MultiByteToWideChar(number, 0, one, 1, out, 4), 1) << b;
            EXPECT_EQ(static_cast<char16_t>(out[0]), c.single(static_cast<std::uint8_t>(b))) << b;
        }
        int unassigned = 0;
        for (int lead = 0x81; lead < 0x100 && unassigned == 0; ++lead) {
            for (int trail = 0x40; trail < 0x100; ++trail) {
                if (!c.isLead(static_cast<std::uint8_t>(lead)) || !c.isTrail(static_cast<std::uint8_t>(trail))) continue;
                const char two[] = {static_cast<char>(lead), static_cast<char>(trail)};
                ASSERT_EQ(MultiByteToWideChar(number, 0, two, 2, out, 4), 1);
                if (MultiByteToWideChar(number, MB_ERR_INVALID_CHARS, two, 2, out + 1, 3) == 0) {
                    EXPECT_EQ(static_cast<char16_t>(out[0]), c.info().unassigned);
                    ++unassigned;
                    break;
                }
            }
        }
        const std::string_view space = c.info().space.view();
        ASSERT_EQ(MultiByteToWideChar(number, 0, space.data(), static_cast<int>(space.size()), out, 4), 1);
        EXPECT_EQ(out[0], L'\u3000');
        EXPECT_EQ(boundary.encode(id, u"\u4E2D").view(), bytes);
        EXPECT_EQ(boundary.decode(id, Text(bytes)), u"\u4E2D");
    }
}

TEST(CodePageWin32, FixedTextsFromUtf8) {
    const Text own = CodePageWin32().encodeOwn(Utf8ToUtf16("\xE9\x94\x99\xE8\xAF\xAF"));
    EXPECT_EQ(own.view(), "\xB4\xED\xCE\xF3");  // 错误
}

}  // namespace
}  // namespace marvek

namespace marvek {
namespace {
#include "window/single_byte_tables.inc"

// Code page 1252 as the project converts it (window/single_byte_tables.inc) is Windows' own:
// every byte decodes to the table's character, 81 8D 8F 90 9D included, and every character of
// the first plane encodes, without best fit, to the byte that decodes to it, else to "?".
TEST(Windows1252, TheGeneratedTableIsWindowsOwnBothWays) {
    for (int b = 0; b < 0x100; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t unit = 0;
        ASSERT_EQ(MultiByteToWideChar(1252, 0, &byte, 1, &unit, 1), 1) << b;
        EXPECT_EQ(static_cast<char16_t>(unit), b < 0x80 ? static_cast<char16_t>(b) : kWindows1252High[b - 0x80]) << std::hex << b;
    }
    int differ = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const wchar_t unit = static_cast<wchar_t>(c);
        char out[4] = {};
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &unit, 1, out, sizeof out, nullptr, &usedDefault);
        int expected = '?';
        if (c < 0x80) expected = static_cast<int>(c);
        for (int b = 0x80; b < 0x100; ++b)
            if (kWindows1252High[b - 0x80] == c) expected = b;
        const int got = n == 1 ? static_cast<unsigned char>(out[0]) : -1;
        if (got != expected && ++differ <= 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " gives " << got;
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace marvek

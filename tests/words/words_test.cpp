// The catalog holds every message in all five languages with the same placeholders, and the
// user's language is chosen from the environment or the Windows UI language as gettext and
// Windows would.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "words/words.h"

namespace marvek {
namespace {

constexpr Language kHans = Language::SimplifiedChinese, kHant = Language::TraditionalChinese,
                   kJa = Language::Japanese, kKo = Language::Korean, kEn = Language::English;

std::string Utf8(std::u16string_view s) { return ToUtf8(s); }

// The placeholders a text holds, each as often as it appears.
std::multiset<char16_t> Placeholders(std::u16string_view s) {
    std::multiset<char16_t> found;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'%' && s[i + 1] >= u'1' && s[i + 1] <= u'9') found.insert(s[i + 1]);
    return found;
}

TEST(Catalog, EveryMessageInEveryLanguageWithTheSamePlaceholders) {
    ASSERT_FALSE(AllMessages().empty());
    std::set<std::string_view> ids;
    for (const MessageEntry& m : AllMessages()) {
        EXPECT_TRUE(ids.insert(m.id).second) << m.id << " twice";
        EXPECT_EQ(Utf8(m.text[0]), m.source) << m.id << ": the Simplified text is the source";
        const std::multiset<char16_t> want = Placeholders(m.text[0]);
        // A message's placeholders are %1 up to its count, none skipped.
        std::set<char16_t> distinct(want.begin(), want.end());
        EXPECT_TRUE(distinct.empty() || (*distinct.begin() == u'1' && *distinct.rbegin() == u'0' + distinct.size()))
            << m.id;
        for (std::size_t l = 0; l < kLanguageCount; ++l) {
            EXPECT_FALSE(m.text[l].empty()) << m.id << " in language " << l;
            EXPECT_EQ(Placeholders(m.text[l]), want) << m.id << " in language " << l << ": " << Utf8(m.text[l]);
            EXPECT_EQ(Word(m.msg, static_cast<Language>(l)), m.text[l]) << m.id;
        }
        EXPECT_EQ(MessageOfSource(m.source), m.msg) << m.id << ": two messages have this source";
    }
    // The menus that other changes add are there before them.
    for (const std::string_view id : {"menu.copy_as", "menu.copy_as.c_array", "menu.copy_as.c_string",
                                      "menu.copy_as.url_encoded", "menu.copy_as.hex_run", "menu.paste_bytes",
                                      "menu.mojibake_repair", "code_page.1252.description"})
        EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_EQ(MessageOfSource("no such text"), std::nullopt);
}

TEST(Catalog, FormatPutsEachArgumentWhereTheLanguageHasIt) {
    EXPECT_EQ(Format(u"%2 / %1 / %2", {u"a", u"b"}), u"b / a / b");
    EXPECT_EQ(Format(u"100% %3 %", {u"a"}), u"100% %3 %");  // no argument for it: as it stands
    EXPECT_EQ(Format(u"%1", {u"%2", u"x"}), u"%2");          // an argument is not read again
    EXPECT_EQ(Format(Msg::banner, {u"932 (Shift-JIS)"}, kJa), u"Marvek - コード ページ 932 (Shift-JIS) のテキストと 16 進数を相互変換");
    EXPECT_EQ(Format(Msg::banner, {u"936 (GBK)"}, kHans), u"Marvek - 代码页 936 (GBK) 文本与十六进制互转");
}

struct LocaleCase {
    const char* locale;
    Language language;
};

// A locale name, as Linux and Windows write them, to the language Marvek speaks.
const LocaleCase kLocales[] = {
    {"zh_CN.UTF-8", kHans}, {"zh_CN.GB2312", kHans}, {"zh_SG", kHans}, {"zh", kHans}, {"zh.UTF-8", kHans},
    {"zh-CN", kHans}, {"zh-Hans-HK", kHans}, {"ZH_cn.utf8", kHans},
    {"zh_TW.UTF-8", kHant}, {"zh_TW.Big5", kHant}, {"zh_HK.Big5", kHant}, {"zh_HK.UTF-8", kHant}, {"zh_MO", kHant},
    {"zh-TW", kHant}, {"zh-HK", kHant}, {"zh-Hant", kHant}, {"zh_Hant_SG", kHant}, {"zh_TW@radical", kHant},
    {"ja_JP.UTF-8", kJa}, {"ja_JP.eucJP", kJa}, {"ja", kJa}, {"ja-JP", kJa},
    {"ko_KR.UTF-8", kKo}, {"ko_KR.EUC-KR", kKo}, {"ko-KR", kKo},
    {"en_US.UTF-8", kEn}, {"en_GB", kEn}, {"en-US", kEn}, {"en_TW", kEn},
    {"de_DE.UTF-8", kEn}, {"fr_FR", kEn}, {"zhx", kEn}, {"jav", kEn},
    // C and POSIX name no language: the window's own.
    {"C", kHans}, {"C.UTF-8", kHans}, {"POSIX", kHans}, {"", kHans},
};

TEST(Language, OfALocaleName) {
    for (const LocaleCase& c : kLocales) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

struct EnvironmentCase {
    std::map<std::string, std::string> env;
    Language language;
};

const EnvironmentCase kEnvironments[] = {
    {{}, kHans},
    {{{"LANG", "C"}}, kHans},
    {{{"LANG", "C.UTF-8"}}, kHans},
    {{{"LANG", "zh_CN.UTF-8"}}, kHans},
    {{{"LANG", "zh_HK.Big5"}}, kHant},
    {{{"LANG", "ja_JP.UTF-8"}}, kJa},
    {{{"LANG", "ko_KR.UTF-8"}}, kKo},
    {{{"LANG", "en_GB.UTF-8"}}, kEn},
    {{{"LANG", "de_DE.UTF-8"}}, kEn},
    {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, kHant},
    {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, kEn},
    // LANGUAGE first, its first entry the catalog has.
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:en"}}, kJa},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:zh_CN:en"}}, kHant},
    {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "de:fr:ko"}}, kKo},
    {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "de"}}, kJa},
    {{{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "zh_CN"}}, kHans},
    {{{"LANG", "ko_KR.UTF-8"}, {"LANGUAGE", ":en"}}, kEn},
    // Empty counts as unset.
    {{{"LANG", "zh_HK.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}}, kHant},
    // In the C locale gettext passes LANGUAGE over.
    {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ja"}}, kHans},
    {{{"LANGUAGE", "ko"}}, kHans},
    {{{"LC_ALL", "C"}, {"LANG", "ja_JP.UTF-8"}}, kHans},
};

TEST(Language, FromTheEnvironment) {
    for (const EnvironmentCase& c : kEnvironments) {
        const auto get = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string shown;
        for (const auto& [k, v] : c.env) shown += k + "=" + v + " ";
        EXPECT_EQ(MessagesLanguage(get), c.language) << shown;
    }
}

// Windows' UI language ids, as GetUserDefaultUILanguage gives them.
TEST(Language, OfAWindowsUiLanguage) {
    const std::pair<std::uint16_t, Language> cases[] = {
        {0x0804, kHans}, {0x1004, kHans}, {0x0004, kHans},                   // PRC, Singapore, zh-Hans
        {0x0404, kHant}, {0x0C04, kHant}, {0x1404, kHant}, {0x7C04, kHant},  // Taiwan, Hong Kong, Macau, zh-Hant
        {0x0411, kJa},   {0x0412, kKo},
        {0x0409, kEn},   {0x0809, kEn},   {0x0407, kEn},   {0x040C, kEn},   {0x007F, kEn},  // en-US, en-GB, de, fr, invariant
    };
    for (const auto& [id, language] : cases) EXPECT_EQ(LanguageOfWindowsLangId(id), language) << std::hex << id;
}

}  // namespace
}  // namespace marvek

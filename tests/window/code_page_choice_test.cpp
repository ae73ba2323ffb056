// The code page a run starts in, from the system's ANSI code page or the locale, and the menu
// that changes it for the run: its items, the one checked, and what choosing one does.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "window/code_page_menu.h"
#include "window/start_code_page.h"
#include "window/window_description.h"
#include "window/window_logic.h"

namespace marvek {
namespace {

using enum CodePageId;

struct LocaleCase {
    const char* locale;
    CodePageId want;
};

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, GivesTheCodePageWindowsWouldUse) {
    EXPECT_EQ(CodePageOfLocale(GetParam().locale), GetParam().want) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTest,
    ::testing::Values(
        // A double-byte code set decides, whatever the language, however it is spelt.
        LocaleCase{"zh_CN.GBK", k936}, LocaleCase{"zh_CN.gb2312", k936}, LocaleCase{"en_US.CP936", k936},
        LocaleCase{"zh_TW.Big5", k950}, LocaleCase{"zh_CN.BIG5", k950}, LocaleCase{"ja_JP.SJIS", k932},
        LocaleCase{"ja_JP.Shift_JIS", k932}, LocaleCase{"en_US.shift-jis", k932}, LocaleCase{"ja_JP.cp932", k932},
        LocaleCase{"ko_KR.EUC-KR", k949}, LocaleCase{"ko_KR.euckr", k949}, LocaleCase{"C.CP949", k949},
        LocaleCase{"zh_TW.euc_kr@modifier", k949},
        // Otherwise language and territory, as Windows maps them, modifiers aside.
        LocaleCase{"zh_CN.UTF-8", k936}, LocaleCase{"zh_SG.UTF-8", k936}, LocaleCase{"zh_TW.UTF-8", k950},
        LocaleCase{"zh_HK.UTF-8", k950}, LocaleCase{"zh_MO", k950}, LocaleCase{"zh_TW.UTF-8@radical", k950},
        LocaleCase{"zh_HK.BIG5-HKSCS", k950}, LocaleCase{"zh_CN.GB18030", CodePageId::k54936}, LocaleCase{"en_US.gb-18030", CodePageId::k54936}, LocaleCase{"ja_JP.UTF-8", k932},
        LocaleCase{"ja", k932}, LocaleCase{"ja_JP.eucJP", k932}, LocaleCase{"ko_KR.UTF-8", k949},
        LocaleCase{"ZH_tw.utf8", k950},
        // Anything else, and what is no locale at all, is 936.
        LocaleCase{"C.UTF-8", k936}, LocaleCase{"C", k936}, LocaleCase{"POSIX", k936}, LocaleCase{"en_US.UTF-8", k936},
        LocaleCase{"de_DE.ISO-8859-1", k936}, LocaleCase{"zh", k936}, LocaleCase{"zh_XX.UTF-8", k936},
        LocaleCase{"", k936}, LocaleCase{".", k936}, LocaleCase{"_@.", k936}, LocaleCase{"jap_JP", k936},
        LocaleCase{"zh_TWN", k936}, LocaleCase{"zh_CN.GBKX", k936}),
    // The locale in the test's name, its other characters as underscores; the row keeps it unique.
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
        std::string name = std::to_string(info.index) + "_";
        for (const char* c = info.param.locale; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(AnsiCodePageTest, TheFourAreThemselvesAnyOtherIs936) {
    const std::pair<unsigned, CodePageId> cases[] = {
        {932, k932}, {936, k936}, {949, k949}, {950, k950}, {1252, k936}, {437, k936}, {54936, k936},
        {65001, CodePageId::k65001}, {0, k936}, {0xFFFFFFFF, k936},
    };
    for (const auto& [number, want] : cases) EXPECT_EQ(CodePageOfAnsi(number), want) << number;
}

TEST(CtypeLocaleTest, LcAllThenLcCtypeThenLangEmptyCountsAsUnset) {
    using Env = std::map<std::string, std::string>;
    const std::pair<Env, std::string> cases[] = {
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_CTYPE", "ko_KR.UTF-8"}, {"LANG", "zh_TW.UTF-8"}}, "ja_JP.UTF-8"},
        {{{"LC_ALL", ""}, {"LC_CTYPE", "ko_KR.UTF-8"}, {"LANG", "zh_TW.UTF-8"}}, "ko_KR.UTF-8"},
        {{{"LC_CTYPE", ""}, {"LANG", "zh_TW.UTF-8"}}, "zh_TW.UTF-8"},
        // The locale of messages says nothing of the character set.
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}}, "C.UTF-8"},
        {{}, ""},
    };
    for (const auto& [env, want] : cases) {
        const std::string got = CtypeLocale([&env = env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(got, want);
    }
}

// What the window's logic needs of a window, for the menu's sake only: it notes each code page
// it is told of.
class QuietWindow : public WindowSurface {
public:
    std::vector<CodePageId> shown;

    TextRef boxText(Box) const override { return {}; }
    BoxText setBoxText(Box, BoxText) override { return {}; }
    void appendBoxText(Box, BoxText) override {}
    Range selection(Box) const override { return {}; }
    void setLinkedRange(Box, Range, std::u16string_view) override {}
    void setNotice(std::u16string_view) override {}
    void addStatusPane(std::u16string_view, std::int32_t) override {}
    void showCodePage(CodePageId id, std::u16string_view) override { shown.push_back(id); }
    void setCaption(std::u16string_view) override {}
    std::int32_t windowWidth() const override { return 416; }
    void setLook(std::int32_t) override {}
};

// ASCII in every code page: the menu converts nothing.
class AsciiCodePage : public CodePage {
public:
    const CodePageTable& table(CodePageId id) const override {
        auto& t = tables_[id];
        if (!t) {
            t = std::make_unique<PlatformTable>(
                id,
                [](char16_t u, char* out) {
                    if (u >= 0x80) return 0;
                    out[0] = static_cast<char>(u);
                    return 1;
                },
                [](std::string_view bytes, std::u16string& out) { out += static_cast<char16_t>(bytes[0] & 0x7F); });
        }
        return *t;
    }

private:
    mutable std::map<CodePageId, std::unique_ptr<CodePageTable>> tables_;
};

class CodePageMenuTest : public ::testing::Test {
protected:
    QuietWindow window;
    AsciiCodePage codePage;
};

TEST_F(CodePageMenuTest, ListsTheEightInOrderWithTheOneInUseChecked) {
    const std::pair<CodePageId, std::size_t> starts[] = {{k936, 0},           {k950, 1}, {k932, 2}, {k949, 3},
                                                         {CodePageId::k54936, 4}, {CodePageId::k65001, 5},
                                                         {CodePageId::k1252, 6}, {CodePageId::k28591, 7}};
    for (const auto& [start, checked] : starts) {
        WindowLogic logic(window, codePage, start);
        const ChoiceMenu menu = CodePageMenu(logic);
        EXPECT_EQ(menu.title, u"代码页");
        EXPECT_EQ(menu.items, (std::vector<std::u16string>{u"936 (GBK)", u"950 (Big5)", u"932 (Shift-JIS)", u"949 (UHC)",
                                                           u"54936 (GB18030)", u"65001 (UTF-8)", u"1252 (西欧)",
                                                           u"28591 (ISO-8859-1)"}));
        EXPECT_EQ(menu.current(), checked);
    }
}

// The front end hears of each change once, from the logic.
TEST_F(CodePageMenuTest, ChoosingOneSetsItForTheRunAndTellsTheFrontEndOnce) {
    WindowLogic logic(window, codePage, CodePageId::k936);
    const ChoiceMenu menu = CodePageMenu(logic);
    menu.choose(1);
    EXPECT_EQ(logic.codePage(), k950);
    EXPECT_EQ(menu.current(), 1u);
    menu.choose(3);
    menu.choose(0);
    EXPECT_EQ(logic.codePage(), k936);
    // The one in use again, or an item the menu does not have: nothing changes, nobody is told.
    menu.choose(0);
    menu.choose(8);
    menu.choose(static_cast<std::size_t>(-1));
    EXPECT_EQ(logic.codePage(), k936);
    EXPECT_EQ(window.shown, (std::vector<CodePageId>{k950, k949, k936}));
}

TEST(AccessibleDescriptionTest, NamesTheCodePageInUseAndNoOther) {
    std::vector<Accessible> all{MainWindowDescription().window.accessible};
    for (const ControlEntry& c : MainWindowDescription().controls) all.push_back(c.accessible);
    std::size_t naming = 0;
    for (const CodePageInfo& info : kCodePages) {
        const std::string named = "代码页 " + std::to_string(info.number) + " (" + std::string(info.name) + ")";
        for (const Accessible& a : all) {
            const std::string text = AccessibleDescription(a, info.id);
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
            if (text.find("代码页") == std::string::npos) continue;
            ++naming;
            EXPECT_NE(text.find(named), std::string::npos) << text;
            for (const CodePageInfo& other : kCodePages)
                if (other.id != info.id) {
                    EXPECT_EQ(text.find(" " + std::to_string(other.number) + " ("), std::string::npos) << text;
                }
        }
    }
    // The window's and 按钮1's, in each code page.
    EXPECT_EQ(naming, 2 * kCodePages.size());
}

}  // namespace
}  // namespace marvek

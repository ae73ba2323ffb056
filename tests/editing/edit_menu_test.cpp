// The context menu's language, chosen from a locale name or the environment, and its labels.
#include <gtest/gtest.h>

#include <map>

#include "editing/edit_menu.h"
#include "tests/editing/edit_test_util.h"

namespace marvek {
namespace {

using testing::Printable;
constexpr MenuLanguage kEn = MenuLanguage::English, kHans = MenuLanguage::SimplifiedChinese,
                       kHant = MenuLanguage::TraditionalChinese;

struct LocaleCase {
    const char* locale;
    MenuLanguage language;
};

const LocaleCase kLocales[] = {
    {"zh_CN.UTF-8", kHans}, {"zh_CN.GB2312", kHans}, {"zh_SG", kHans}, {"zh", kHans}, {"zh.UTF-8", kHans},
    {"zh-CN", kHans}, {"zh-Hans-HK", kHans}, {"ZH_cn.utf8", kHans},
    {"zh_TW.UTF-8", kHant}, {"zh_TW.Big5", kHant}, {"zh_HK.UTF-8", kHant}, {"zh_MO", kHant}, {"zh-TW", kHant},
    {"zh-HK", kHant}, {"zh-Hant", kHant}, {"zh_Hant_SG", kHant}, {"zh_TW@radical", kHant},
    {"en_US.UTF-8", kEn}, {"C", kEn}, {"C.UTF-8", kEn}, {"POSIX", kEn}, {"", kEn}, {"de_DE", kEn}, {"ja_JP", kEn},
    {"zhx", kEn}, {"en_TW", kEn},
};

TEST(EditMenu, LanguageOfALocaleName) {
    for (const LocaleCase& c : kLocales) EXPECT_EQ(MenuLanguageOf(c.locale), c.language) << c.locale;
}

struct EnvironmentCase {
    std::map<std::string, std::string> env;
    const char* locale;
};

const EnvironmentCase kEnvironments[] = {
    {{}, ""},
    {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN.UTF-8"},
    {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, "zh_TW.UTF-8"},
    {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, "en_US.UTF-8"},
    {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:zh_CN:en"}}, "zh_TW"},
    {{{"LC_ALL", "en_GB.UTF-8"}, {"LANGUAGE", "zh_CN"}}, "zh_CN"},
    // Empty counts as unset.
    {{{"LANG", "zh_HK.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}}, "zh_HK.UTF-8"},
    {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", ":en"}}, "zh_CN.UTF-8"},
    // In the C locale gettext passes LANGUAGE over.
    {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "zh_CN"}}, "C.UTF-8"},
    {{{"LANGUAGE", "zh_CN"}}, ""},
    {{{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}}, "C"},
};

TEST(EditMenu, LocaleFromTheEnvironment) {
    for (const EnvironmentCase& c : kEnvironments) {
        const auto get = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(MessagesLocale(get), c.locale) << c.locale;
    }
}

struct MenuCase {
    MenuLanguage language;
    EditPlatform platform;
    std::vector<std::u16string_view> items;  // empty for a separator
};

const MenuCase kMenus[] = {
    {kHans, EditPlatform::Linux,
     {u"撤销(&U)\tCtrl+Z", u"重做(&R)\tCtrl+Shift+Z", u"", u"剪切(&T)\tCtrl+X", u"复制(&C)\tCtrl+C",
      u"粘贴(&P)\tCtrl+V", u"删除(&D)", u"", u"全选(&A)\tCtrl+A"}},
    {kHant, EditPlatform::Windows,
     {u"復原(&U)\tCtrl+Z", u"重做(&R)\tCtrl+Y", u"", u"剪下(&T)\tCtrl+X", u"複製(&C)\tCtrl+C",
      u"貼上(&P)\tCtrl+V", u"刪除(&D)", u"", u"全選(&A)\tCtrl+A"}},
    {kEn, EditPlatform::Windows,
     {u"&Undo\tCtrl+Z", u"&Redo\tCtrl+Y", u"", u"Cu&t\tCtrl+X", u"&Copy\tCtrl+C", u"&Paste\tCtrl+V",
      u"&Delete", u"", u"Select &All\tCtrl+A"}},
};

TEST(EditMenu, ItemsInEachLanguage) {
    for (const MenuCase& c : kMenus) {
        ASSERT_EQ(std::size(kEditMenu), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(EditMenuText(kEditMenu[i], c.language, c.platform), c.items[i]) << Printable(c.items[i]);
        }
    }
}

}  // namespace
}  // namespace marvek

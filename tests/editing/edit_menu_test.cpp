// The context menu's labels in each language, with the shortcuts each platform shows.
#include <gtest/gtest.h>

#include "editing/edit_menu.h"
#include "tests/editing/edit_test_util.h"

namespace marvek {
namespace {

using testing::Printable;
// Short names for the five languages the menu cases cover.
constexpr Language kEn = Language::English, kHans = Language::SimplifiedChinese,
                   kHant = Language::TraditionalChinese, kJa = Language::Japanese, kKo = Language::Korean;

// A language and platform, with the expected text of every kEditMenu item in order.
struct MenuCase {
    Language language;
    EditPlatform platform;
    std::vector<std::u16string_view> items;  // empty for a separator
};

// Each item is a label, with & before its access key, then a tab and the shortcut. Delete has no
// shortcut. Only Redo's shortcut changes with the platform, and each language is checked on one
// platform only.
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
    {kJa, EditPlatform::Linux,
     {u"元に戻す(&U)\tCtrl+Z", u"やり直す(&R)\tCtrl+Shift+Z", u"", u"切り取り(&T)\tCtrl+X", u"コピー(&C)\tCtrl+C",
      u"貼り付け(&P)\tCtrl+V", u"削除(&D)", u"", u"すべてを選択(&A)\tCtrl+A"}},
    {kKo, EditPlatform::Windows,
     {u"실행 취소(&U)\tCtrl+Z", u"다시 실행(&R)\tCtrl+Y", u"", u"잘라내기(&T)\tCtrl+X", u"복사(&C)\tCtrl+C",
      u"붙여넣기(&P)\tCtrl+V", u"삭제(&D)", u"", u"모두 선택(&A)\tCtrl+A"}},
};

TEST(EditMenu, ItemsInEachLanguage) {
    for (const MenuCase& c : kMenus) {
        // If the sizes differ, this stops the test, so the index below never runs past kEditMenu.
        ASSERT_EQ(std::size(kEditMenu), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(EditMenuText(kEditMenu[i], c.language, c.platform), c.items[i]) << Printable(c.items[i]);
        }
    }
}

}  // namespace
}  // namespace marvek

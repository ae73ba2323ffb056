#include "window/window_description.h"

#include <algorithm>

#include "qt/main_window.h"

namespace marvek {
namespace {

using namespace std::string_view_literals;

constexpr EditBoxSettings EditBoxAt() {
    return {.text = ""sv,
            .textColour = kBlack,
            .background = kSystemFaceColour,
            .thinSunkenEdge = true,
            .scrollBars = false,
            .hideSelectionUnfocused = true,
            .selectionStart = 0,
            .selectionLength = 0};
}

// U+2191 and U+2193 are the up and down arrows; the runs of spaces are meant.
constexpr std::string_view kTextToHexCaption = "\u2191 文本     ==转换==     十六进制 \u2193";
constexpr std::string_view kHexToTextCaption = "\u2191 十六进制     ==转换==      文本 \u2193";
constexpr std::string_view kRemoveSpacesCaption = "去空格";

// The accessible texts are Chinese like everything the window shows.
constexpr std::string_view kRemoveSpacesDescription = "删除十六进制列表中的所有空格";

constexpr WindowDescription kDescription = {
    .window = {.name = "MainWindow",
               .design = {50, 50, kWindowOuterWidth, kWindowOuterHeight},
               .caption = "Tolvane",
               .icon = ":/marvek.png",
               .background = kSystemFaceColour,
               .minimiseButton = true,
               .maximiseButton = false,
               .dragByBackground = true,
               .enterMovesFocus = false,
               .escCloses = false,
               .f1OpensHelp = false,
               .onCreated = &MainWindow::OnCreated,
               .accessible = {""sv, "在文本与其代码页 936 字节的十六进制列表之间互相转换"sv}},
    .controls = {{
        {"按钮4", Role::RemoveSpacesUpper, {320, 155, 72, 20},
         PushButtonSettings{kRemoveSpacesCaption, false, &MainWindow::OnRemoveSpacesUpperClicked},
         {"去空格（列表上方）"sv, kRemoveSpacesDescription}},
        {"按钮3", Role::RemoveSpacesLower, {320, 332, 72, 20},
         PushButtonSettings{kRemoveSpacesCaption, false, &MainWindow::OnRemoveSpacesLowerClicked},
         {"去空格（列表下方）"sv, kRemoveSpacesDescription}},
        {"状态条1", Role::Status, {0, 504, 289, 20}, StatusBarSettings{kSystemFaceColour, false},
         {"状态栏"sv, "显示本工具的说明"sv}},
        {"按钮2", Role::HexToText, {18, 332, 280, 20},
         PushButtonSettings{kHexToTextCaption, false, &MainWindow::OnHexToTextClicked},
         {"十六进制转文本"sv, "把十六进制列表解码为文本，显示在解码文本框中"sv}},
        {"按钮1", Role::TextToHex, {18, 155, 280, 20},
         PushButtonSettings{kTextToHexCaption, true, &MainWindow::OnTextToHexClicked},
         {"文本转十六进制"sv, "把源文本转换为代码页 936 的十六进制列表，显示在十六进制框中"sv}},
        {"编辑框3", Role::DecodedText, {2, 354, 400, 150}, EditBoxAt(),
         {"解码文本"sv, "由十六进制列表解码得到的文本"sv}},
        {"编辑框2", Role::Listing, {2, 177, 400, 150}, EditBoxAt(),
         {"十六进制"sv, "源文本各字节的十六进制列表，每个字节两位数字加一个空格"sv}},
        {"编辑框1", Role::SourceText, {2, 2, 400, 150}, EditBoxAt(),
         {"源文本"sv, "输入或粘贴要转换的文本"sv}},
    }},
};

// What the builder relies on, checked once here instead of at every start.
constexpr bool EachRoleOnce(const WindowDescription& d) {
    for (int r = 0; r <= static_cast<int>(Role::Status); ++r) {
        if (std::count_if(d.controls.begin(), d.controls.end(),
                          [r](const ControlEntry& c) { return c.role == static_cast<Role>(r); }) != 1)
            return false;
    }
    return true;
}
constexpr bool NamesUnique(const WindowDescription& d) {
    for (std::size_t i = 0; i < d.controls.size(); ++i)
        for (std::size_t j = i + 1; j < d.controls.size(); ++j)
            if (d.controls[i].name == d.controls[j].name) return false;
    return true;
}
constexpr bool KindFitsRole(const ControlEntry& c) {
    switch (c.role) {
    case Role::SourceText:
    case Role::Listing:
    case Role::DecodedText:
        return c.EditBox() != nullptr;
    case Role::Status:
        return c.StatusBar() != nullptr;
    default:
        return c.PushButton() != nullptr;
    }
}
static_assert(EachRoleOnce(kDescription) && NamesUnique(kDescription));
static_assert(std::all_of(kDescription.controls.begin(), kDescription.controls.end(), KindFitsRole));
static_assert(std::count_if(kDescription.controls.begin(), kDescription.controls.end(),
                            [](const ControlEntry& c) { return c.DefaultButton(); }) == 1,
              "Enter needs exactly one default button");
static_assert(!kDescription.window.enterMovesFocus && !kDescription.window.escCloses &&
                  !kDescription.window.f1OpensHelp,
              "the window gives Enter, Esc and F1 none of these meanings");
static_assert(kDescription.window.design.width == kWindowOuterWidth &&
              kDescription.window.design.height == kWindowOuterHeight);

}  // namespace

const WindowDescription& MainWindowDescription() { return kDescription; }

const ControlEntry* FindEntry(std::string_view name) {
    for (const ControlEntry& e : kDescription.controls)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace marvek

#include "ui/window_description.h"

#include <array>

#include "ui/handlers.h"

namespace marvek {
namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kYes = 1;
constexpr std::int32_t kNo = 0;
constexpr std::int32_t kDefaultPointer = 0;
constexpr std::int32_t kBlack = 0x000000;

const std::array<Setting, 32> kWindow = {
    50, 50, kWindowOuterWidth, kWindowOuterHeight, ""sv, kYes, kNo, kDefaultPointer,
    "Tolvane"sv,       // 8 caption at design time
    2,                 // 9 fixed frame with caption bar
    kSystemFaceColour, // 10 background colour
    kNoPicture,        // 11 background picture
    1,                 // 12 picture mode: tiled
    ""sv,              // 13 background sound
    0,                 // 14 sound play mode
    kYes,              // 15 control box
    kNo,               // 16 maximise button
    kYes,              // 17 minimise button
    1,                 // 18 start position: centred on the screen
    kYes,              // 19 close allowed
    ":/marvek.png"sv,  // 20 icon: one 128 x 128 image with alpha
    kNo,               // 21 Enter moves the focus
    kNo,               // 22 Esc closes the window
    kNo,               // 23 F1 opens the help file
    ""sv,              // 24 help file
    0,                 // 25 help context
    kYes,              // 26 shown in the taskbar
    kYes,              // 27 drag by the background
    0,                 // 28 shape: rectangle
    kNo,               // 29 always on top
    kNo,               // 30 caption kept active while inactive
    ""sv,              // 31 window class name
};

constexpr std::array<Setting, 14> Button(std::int32_t left, std::int32_t top, std::int32_t width,
                                         std::int32_t type, std::string_view caption) {
    return {left, top, width, 20, ""sv, kYes, kNo, kDefaultPointer,
            kNoPicture,  // 8 picture
            type,        // 9 type
            caption,     // 10 caption
            1,           // 11 horizontal alignment: centre
            1,           // 12 vertical alignment: centre
            ""sv};       // 13 font: the default GUI font
}

constexpr std::array<Setting, 29> EditBoxSettings(std::int32_t top) {
    return {2, top, 400, 150, ""sv, kYes, kNo, kDefaultPointer,
            ""sv,              // 8 text
            3,                 // 9 border: thin sunken edge
            kBlack,            // 10 text colour
            kSystemFaceColour, // 11 background colour
            ""sv,              // 12 font: the default GUI font
            kYes,              // 13 hide the selection while unfocused
            0,                 // 14 maximum length: none
            kYes,              // 15 multi-line
            0,                 // 16 scroll bars: none
            0,                 // 17 alignment: left
            0,                 // 18 input mode: normal
            "*"sv,             // 19 password character
            0,                 // 20 case conversion: none
            0,                 // 21 spin buttons: none
            0, 100,            // 22, 23 spin range
            0, 0,              // 24, 25 selection start, length
            ""sv,              // 26 selected text (not stored)
            ""sv, ""sv};       // 27, 28 data link and field
}

// U+2191 and U+2193 are the up and down arrows; the runs of spaces are meant.
constexpr std::string_view kTextToHexCaption = "\u2191 文本     ==转换==     十六进制 \u2193";
constexpr std::string_view kHexToTextCaption = "\u2191 十六进制     ==转换==      文本 \u2193";
constexpr std::string_view kRemoveSpacesCaption = "去空格";

const std::array<Setting, 14> kButton4 = Button(320, 155, 72, 0, kRemoveSpacesCaption);
const std::array<Setting, 14> kButton3 = Button(320, 332, 72, 0, kRemoveSpacesCaption);
const std::array<Setting, 14> kStatusBar1 = {
    0, 504, 289, 20, ""sv, kYes, kNo, kDefaultPointer,
    kSystemFaceColour,  // 8 background colour
    0,                  // 9 alignment: docked to the bottom
    kNo,                // 10 size grip
    ""sv,               // 11 font: the default GUI font
    ""sv,               // 12 pane images: none
    0};                 // 13 panes: none, simple mode
const std::array<Setting, 14> kButton2 = Button(18, 332, 280, 0, kHexToTextCaption);
const std::array<Setting, 14> kButton1 = Button(18, 155, 280, 1, kTextToHexCaption);
const std::array<Setting, 29> kEditBox3 = EditBoxSettings(354);
const std::array<Setting, 29> kEditBox2 = EditBoxSettings(177);
const std::array<Setting, 29> kEditBox1 = EditBoxSettings(2);

// The accessible texts are Chinese like everything the window shows.
constexpr std::string_view kRemoveSpacesDescription = "删除十六进制列表中的所有空格";

const std::array<ControlEntry, kDescriptionEntries> kDescription = {{
    {"MainWindow", ControlKind::Window, kWindow, Event::Created, &OnCreated,
     ""sv, "在文本与其代码页 936 字节的十六进制列表之间互相转换"sv},
    {"按钮4", ControlKind::PushButton, kButton4, Event::Click, &OnRemoveSpacesUpperClicked,
     "去空格（列表上方）"sv, kRemoveSpacesDescription},
    {"按钮3", ControlKind::PushButton, kButton3, Event::Click, &OnRemoveSpacesLowerClicked,
     "去空格（列表下方）"sv, kRemoveSpacesDescription},
    {"状态条1", ControlKind::StatusBar, kStatusBar1, Event::None, nullptr,
     "状态栏"sv, "显示本工具的说明"sv},
    {"按钮2", ControlKind::PushButton, kButton2, Event::Click, &OnHexToTextClicked,
     "十六进制转文本"sv, "把十六进制列表解码为文本，显示在解码文本框中"sv},
    {"按钮1", ControlKind::PushButton, kButton1, Event::Click, &OnTextToHexClicked,
     "文本转十六进制"sv, "把源文本转换为代码页 936 的十六进制列表，显示在十六进制框中"sv},
    {"编辑框3", ControlKind::EditBox, kEditBox3, Event::None, nullptr,
     "解码文本"sv, "由十六进制列表解码得到的文本"sv},
    {"编辑框2", ControlKind::EditBox, kEditBox2, Event::None, nullptr,
     "十六进制"sv, "源文本各字节的十六进制列表，每个字节两位数字加一个空格"sv},
    {"编辑框1", ControlKind::EditBox, kEditBox1, Event::None, nullptr,
     "源文本"sv, "输入或粘贴要转换的文本"sv},
}};
}  // namespace

std::int32_t ControlEntry::Number(std::int32_t no) const {
    if (no < 0 || static_cast<std::size_t>(no) >= settings.size()) return 0;
    const auto* n = std::get_if<std::int32_t>(&settings[static_cast<std::size_t>(no)]);
    return n ? *n : 0;
}

std::string_view ControlEntry::String(std::int32_t no) const {
    if (no < 0 || static_cast<std::size_t>(no) >= settings.size()) return {};
    const auto* s = std::get_if<std::string_view>(&settings[static_cast<std::size_t>(no)]);
    return s ? *s : std::string_view{};
}

std::span<const ControlEntry> MainWindowDescription() { return kDescription; }

const ControlEntry* FindEntry(std::string_view name) {
    for (const ControlEntry& e : kDescription)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace marvek

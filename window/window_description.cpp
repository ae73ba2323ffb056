/*
 * Holds the main window's fixed description as one constexpr value: the window's settings, then
 * each control with its name, rectangle, settings, handler and accessible texts. Static assertions
 * check at build time that every edit box and button appears once, that there is one status bar
 * and one default button, and that no name repeats; the lookups below rely on these. Entries are
 * found by name or by edit box, and accessible texts are translated, and filled with the code
 * page's label, only when asked for.
 */
#include "window/window_description.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "window/code_page.h"
#include "window/window_logic.h"
#include "words/words.h"

namespace marvek {
namespace {

using namespace std::string_view_literals;

// Every edit box starts empty, black on the system face colour, with a thin sunken edge and
// nothing selected; only its Box differs.
constexpr EditBoxSettings EditBoxAt(Box box) {
    return {.box = box,
            .text = ""sv,
            .textColour = kBlack,
            .background = kSystemFaceColour,
            .thinSunkenEdge = true,
            .selectionStart = 0,
            .selectionLength = 0};
}

// U+2191 and U+2193 are the up and down arrows; the runs of spaces are meant.
constexpr std::string_view kTextToHexCaption = "\u2191 文本     ==转换==     十六进制 \u2193";
constexpr std::string_view kHexToTextCaption = "\u2191 十六进制     ==转换==      文本 \u2193";
constexpr std::string_view kRemoveSpacesCaption = "去空格";

// The accessible texts are the catalog's sources, in Simplified Chinese like everything the
// window shows; AccessibleName and AccessibleDescription give them in the user's language.
constexpr std::string_view kRemoveSpacesDescription = "删除十六进制列表中的所有空格";

// The three edit boxes are 400 by 150 at heights 2, 177 and 354, and each row of buttons sits in
// the gap below one of the first two boxes, at 155 and 332; the status bar starts at 504, just
// below the last box.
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
               .onCreated = &WindowLogic::OnCreated,
               .accessible = {""sv, "在文本与其代码页 %1 字节的十六进制列表之间互相转换"sv}},
    .controls = {{
        {"按钮4", {320, 155, 72, 20},
         PushButtonSettings{Button::按钮4, kRemoveSpacesCaption, false, &WindowLogic::OnRemoveSpacesUpperClicked},
         {"去空格（列表上方）"sv, kRemoveSpacesDescription}},
        {"按钮3", {320, 332, 72, 20},
         PushButtonSettings{Button::按钮3, kRemoveSpacesCaption, false, &WindowLogic::OnRemoveSpacesLowerClicked},
         {"去空格（列表下方）"sv, kRemoveSpacesDescription}},
        {"状态条1", {0, 504, 289, 20}, StatusBarSettings{kSystemFaceColour, false},
         {"状态栏"sv, "显示本工具的说明"sv}},
        {"按钮2", {18, 332, 280, 20},
         PushButtonSettings{Button::按钮2, kHexToTextCaption, false, &WindowLogic::OnHexToTextClicked},
         {"十六进制转文本"sv, "把十六进制列表解码为文本，显示在解码文本框中"sv}},
        {"按钮1", {18, 155, 280, 20},
         PushButtonSettings{Button::按钮1, kTextToHexCaption, true, &WindowLogic::OnTextToHexClicked},
         {"文本转十六进制"sv, "把源文本转换为代码页 %1 的十六进制列表，显示在十六进制框中"sv}},
        {"编辑框3", {2, 354, 400, 150}, EditBoxAt(Box::编辑框3),
         {"解码文本"sv, "由十六进制列表解码得到的文本"sv}},
        {"编辑框2", {2, 177, 400, 150}, EditBoxAt(Box::编辑框2),
         {"十六进制"sv, "源文本各字节的十六进制列表，每个字节两位数字加一个空格"sv}},
        {"编辑框1", {2, 2, 400, 150}, EditBoxAt(Box::编辑框1),
         {"源文本"sv, "输入或粘贴要转换的文本"sv}},
    }},
};

// What the builder relies on, checked once here instead of at every start.
constexpr bool EachControlOnce(const WindowDescription& d) {
    // Counts each edit box and each button by its index, and counts the status bars; the
    // description passes only when every count is exactly 1.
    std::size_t boxes[kBoxCount] = {}, buttons[kButtonCount] = {}, bars = 0;
    for (const ControlEntry& c : d.controls) {
        if (const EditBoxSettings* e = c.EditBox()) ++boxes[Index(e->box)];
        if (const PushButtonSettings* b = c.PushButton()) ++buttons[Index(b->button)];
        if (c.StatusBar()) ++bars;
    }
    return std::all_of(std::begin(boxes), std::end(boxes), [](std::size_t n) { return n == 1; }) &&
           std::all_of(std::begin(buttons), std::end(buttons), [](std::size_t n) { return n == 1; }) && bars == 1;
}
constexpr bool NamesUnique(const WindowDescription& d) {
    for (std::size_t i = 0; i < d.controls.size(); ++i)
        for (std::size_t j = i + 1; j < d.controls.size(); ++j)
            if (d.controls[i].name == d.controls[j].name) return false;
    return true;
}
static_assert(EachControlOnce(kDescription) && NamesUnique(kDescription));

// Where each edit box stands in the description.
constexpr std::array<std::size_t, kBoxCount> kBoxEntries = [] {
    // A box with no entry would be left at 0, which EachControlOnce's assertion rules out.
    std::array<std::size_t, kBoxCount> at{};
    for (std::size_t i = 0; i < kDescription.controls.size(); ++i)
        if (const EditBoxSettings* e = kDescription.controls[i].EditBox()) at[Index(e->box)] = i;
    return at;
}();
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

bool DescribesEveryControl(const WindowDescription& description) {
    // This is the run-time counterpart of EachControlOnce for any description; here an entry that
    // is neither an edit box nor a button counts as the status bar.
    std::array<int, kBoxCount> boxes{};
    std::array<int, kButtonCount> buttons{};
    int statusBars = 0;
    for (const ControlEntry& e : description.controls) {
        if (const EditBoxSettings* box = e.EditBox()) ++boxes[Index(box->box)];
        else if (const PushButtonSettings* button = e.PushButton()) ++buttons[Index(button->button)];
        else ++statusBars;
    }
    const auto once = [](int n) { return n == 1; };
    return std::all_of(boxes.begin(), boxes.end(), once) && std::all_of(buttons.begin(), buttons.end(), once) &&
           statusBars == 1;
}

const ControlEntry* FindEntry(std::string_view name) {
    // A linear search by name that returns null when no control has it; names are unique, so the
    // first match is the only one.
    for (const ControlEntry& e : kDescription.controls)
        if (e.name == name) return &e;
    return nullptr;
}

// Runs in constant time through kBoxEntries; every Box has an entry, as the static assertions
// prove.
const ControlEntry& BoxEntry(Box box) { return kDescription.controls[kBoxEntries[Index(box)]]; }

namespace {
std::u16string Translated(std::string_view source) {
    // The source text is the catalog's key; a source the catalog lacks is shown as written,
    // converted from UTF-8.
    if (const std::optional<Msg> msg = MessageOfSource(source)) return std::u16string(Word(*msg));
    return Utf8ToUtf16(source);
}
}  // namespace

std::string AccessibleName(const Accessible& accessible) {
    // An empty name stays empty without a catalog lookup, as with the window's own entry, which
    // has only a description.
    return accessible.name.empty() ? std::string() : ToUtf8(Translated(accessible.name));
}

std::string AccessibleDescription(const Accessible& accessible, CodePageId codePage) {
    if (accessible.description.empty()) return {};
    // The code page's label is Format's one argument, for the %1 in the descriptions that hold
    // one, such as the window's and 按钮1's.
    return ToUtf8(Format(Translated(accessible.description), {Utf8ToUtf16(CodePageLabel(codePage))}));
}

}  // namespace marvek

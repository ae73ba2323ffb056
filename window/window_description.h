// The main window's description: the window and its eight controls as typed constant data,
// with the handler each event is bound to. The builder walks it and reads every value it
// applies from here; what the window never changes is checked when the program is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/code_pages.h"
#include "links/boxes.h"

namespace marvek {

class WindowLogic;
// A handler runs on the window's logic, whichever front end shows the window.
using Handler = void (WindowLogic::*)();

struct Rect {
    std::int32_t left, top, width, height;
};

// A colour: an RGB value, or the system face colour (the colour of button faces).
struct Colour {
    static constexpr std::int32_t kSystemFace = -1;
    std::int32_t rgb;
    constexpr bool IsSystemFace() const { return rgb == kSystemFace; }
};
inline constexpr Colour kSystemFaceColour{Colour::kSystemFace};
inline constexpr Colour kBlack{0x000000};

// What a screen reader calls a control and says it does. Nothing drawn depends on them; an
// empty name leaves the toolkit's own (the window's caption). Both are the catalog's Simplified
// texts (its msgids), which AccessibleName and AccessibleDescription give in the user's language. A description that speaks of the
// code page says kCodePageMark where AccessibleDescription names the one in use.
struct Accessible {
    std::string_view name;
    std::string_view description;
};
inline constexpr std::string_view kCodePageMark = "%1";

struct WindowEntry {
    std::string_view name;
    Rect design;                 // left and top are not used: the window starts centred
    std::string_view caption;    // at design time; the created handler replaces it
    std::string_view icon;       // one 128 x 128 image with alpha, for the large and small icon
    Colour background;
    bool minimiseButton;
    bool maximiseButton;
    bool dragByBackground;       // a press on the bare background moves the window
    bool enterMovesFocus;
    bool escCloses;
    bool f1OpensHelp;
    Handler onCreated;
    Accessible accessible;
};

#ifndef Q_MOC_RUN  // as Box in links/boxes.h
enum class Button { 按钮1, 按钮2, 按钮3, 按钮4 };
#endif
inline constexpr std::size_t kButtonCount = 4;
constexpr std::size_t Index(Button button) { return static_cast<std::size_t>(button); }

struct EditBoxSettings {
    Box box;
    std::string_view text;
    Colour textColour;
    Colour background;
    bool thinSunkenEdge;
    std::int32_t selectionStart;
    std::int32_t selectionLength;
};

struct PushButtonSettings {
    Button button;
    std::string_view caption;
    bool isDefault;
    Handler onClick;
};

struct StatusBarSettings {
    Colour background;
    bool sizeGrip;
};

struct ControlEntry {
    std::string_view name;
    Rect design;  // a docked status bar moves away from it
    std::variant<EditBoxSettings, PushButtonSettings, StatusBarSettings> settings;
    Accessible accessible;

    constexpr const EditBoxSettings* EditBox() const { return std::get_if<EditBoxSettings>(&settings); }
    constexpr const PushButtonSettings* PushButton() const { return std::get_if<PushButtonSettings>(&settings); }
    constexpr const StatusBarSettings* StatusBar() const { return std::get_if<StatusBarSettings>(&settings); }
    // Every control but the status bar is reached by Tab.
    constexpr bool TabStop() const { return !StatusBar(); }
    constexpr bool DefaultButton() const { return PushButton() && PushButton()->isDefault; }
};

inline constexpr std::size_t kControlCount = 8;

struct WindowDescription {
    WindowEntry window;
    std::array<ControlEntry, kControlCount> controls;  // topmost first
};

const WindowDescription& MainWindowDescription();

// Whether a window can be built from the description: it gives each edit box, each button and
// the status bar once. The window's logic reaches its controls by those names.
bool DescribesEveryControl(const WindowDescription& description);

// The control of that name, or nullptr.
const ControlEntry* FindEntry(std::string_view name);
const ControlEntry& BoxEntry(Box box);

// The name as a reader hears it, in the user's language.
std::string AccessibleName(const Accessible& accessible);
// The description as a reader hears it, in the user's language, while the run converts in that
// code page: "950 (Big5)" in place of the mark.
std::string AccessibleDescription(const Accessible& accessible, CodePageId codePage);

// Outer size of the window, frame and caption included.
inline constexpr std::int32_t kWindowOuterWidth = 416;
inline constexpr std::int32_t kWindowOuterHeight = 552;

}  // namespace marvek

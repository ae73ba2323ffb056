// The main window's description: every setting of the window and of its eight controls as
// constant data, and which handler each event is bound to. The builder walks this table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace marvek {

enum class ControlKind { Window, PushButton, StatusBar, EditBox };

// A setting is a number or a text (UTF-8 here; the window turns it into its own strings).
using Setting = std::variant<std::int32_t, std::string_view>;

// Numbers of the settings that every entry has.
enum SettingNo : std::int32_t {
    kLeft = 0,
    kTop = 1,
    kWidth = 2,
    kHeight = 3,
    kTag = 4,
    kVisible = 5,
    kDisabled = 6,
    kMousePointer = 7,
    kFirstKindSetting = 8,
};

// Settings of the window from 8 on.
enum WindowSettingNo : std::int32_t {
    kWindowCaption = 8,
    kWindowBorder = 9,
    kWindowBackColour = 10,
    kWindowMaximiseButton = 16,
    kWindowMinimiseButton = 17,
    kWindowStartPosition = 18,
    kWindowIcon = 20,
    kWindowEnterMovesFocus = 21,
    kWindowEscCloses = 22,
    kWindowF1Help = 23,
    kWindowDragByBackground = 27,
};

// Settings of a push button from 8 on.
enum ButtonSettingNo : std::int32_t {
    kButtonPicture = 8,
    kButtonType = 9,  // 0 ordinary, 1 default
    kButtonCaption = 10,
    kButtonHAlign = 11,
    kButtonVAlign = 12,
};

// Settings of an edit box from 8 on.
enum EditSettingNo : std::int32_t {
    kEditText = 8,
    kEditBorder = 9,
    kEditTextColour = 10,
    kEditBackColour = 11,
    kEditHideSelection = 13,
    kEditMaxLength = 14,
    kEditMultiLine = 15,
    kEditScrollBars = 16,
    kEditAlignment = 17,
    kEditInputMode = 18,
    kEditSelStart = 24,
    kEditSelLength = 25,
};

// Settings of a status bar from 8 on.
enum StatusSettingNo : std::int32_t {
    kStatusBackColour = 8,
    kStatusAlignment = 9,
    kStatusSizeGrip = 10,
    kStatusPanes = 13,
};

// Colour settings: a plain RGB value, or this marker for the system face colour.
inline constexpr std::int32_t kSystemFaceColour = -2;
inline constexpr std::int32_t kNoPicture = 0;

enum class Event { None, Created, Click };
using Handler = void (*)();

struct ControlEntry {
    std::string_view name;
    ControlKind kind;
    std::span<const Setting> settings;  // indexed by setting number
    Event event;
    Handler handler;
    // What a screen reader calls the control and says it does. Nothing drawn depends on
    // them; an empty name leaves the toolkit's own (the window's caption).
    std::string_view accessibleName;
    std::string_view accessibleDescription;

    std::int32_t Number(std::int32_t no) const;
    std::string_view String(std::int32_t no) const;
    bool TabStop() const { return kind == ControlKind::EditBox || kind == ControlKind::PushButton; }
    bool DefaultButton() const { return kind == ControlKind::PushButton && Number(kButtonType) == 1; }
};

// The window's own entry first, then the controls, topmost first.
inline constexpr std::size_t kDescriptionEntries = 9;
std::span<const ControlEntry> MainWindowDescription();

// The entry of that name, or nullptr.
const ControlEntry* FindEntry(std::string_view name);

// Outer size of the window, frame and caption included.
inline constexpr std::int32_t kWindowOuterWidth = 416;
inline constexpr std::int32_t kWindowOuterHeight = 552;

}  // namespace marvek

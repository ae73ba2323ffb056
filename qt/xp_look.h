// The XP-like look of push buttons and edit boxes, for the whole application.
//
// Our own small layer: a QProxyStyle installed on the application, so it reaches every push
// button and edit box that exists and every one made later (the buttons of a QMessageBox
// included). Every other widget (the status bar, frames, check boxes, radio buttons, group
// boxes, combo boxes, spin boxes, ...) is drawn by the base style, unchanged.
//
// Edit boxes: anything that inherits marvek::EditBox, QLineEdit, QTextEdit or QPlainTextEdit,
// or any QFrame-based widget with the dynamic property kXpEditBoxProperty set to true. Their
// frame (PE_PanelLineEdit, or CE_ShapedFrame / PE_Frame of a StyledPanel frame) becomes a 1-px
// border in the scheme's colour and a 1-px inner ring, so PM_DefaultFrameWidth is 2.
// Push buttons: QPushButton, unless flat or showing only an icon.
#pragma once

#include <cstdint>

namespace marvek {

// Scheme 1, 2 or 3 switches the look on and gives 1; any other value switches it off, gives
// every control its own drawing back and gives 0. Call it on the user-interface thread once a
// QApplication exists; without one it switches nothing on and gives 0.
std::int32_t SetXpLook(std::int32_t scheme);

// A widget that is no edit box by class but should be drawn as one sets this property to true.
inline constexpr char kXpEditBoxProperty[] = "marvekXpEditBox";

}  // namespace marvek

// The window's logic on the Qt window: its boxes, status bar and caption as the surface the
// logic works on, and the user's edits and selections reported to it. The one place where the
// logic's UTF-16 strings and the widgets' QStrings meet.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

#include "window/window_surface.h"

namespace marvek {

class EditBox;
class StatusBar;
class WindowLogic;

class QtWindowSurface : public WindowSurface {
public:
    // describe: names a code page in what a screen reader hears of the window and its controls.
    QtWindowSurface(QWidget& window, std::array<EditBox*, kBoxCount> boxes, StatusBar& statusBar,
                    std::function<void(CodePageId)> describe);
    ~QtWindowSurface() override;
    // The boxes' changes and selections go to logic from now on, except those the surface
    // makes itself.
    void reportTo(WindowLogic& logic);

    TextRef boxText(Box box) const override;
    BoxText setBoxText(Box box, BoxText text) override;
    void appendBoxText(Box box, BoxText text) override;
    Range selection(Box box) const override;
    void setLinkedRange(Box box, Range range, std::u16string_view linkedTo) override;
    void setNotice(std::u16string_view notice) override;
    void addStatusPane(std::u16string_view text, std::int32_t width) override;
    void showCodePage(CodePageId id, std::u16string_view banner) override;
    void setCaption(std::u16string_view caption) override;
    std::int32_t windowWidth() const override;
    void setLook(std::int32_t scheme) override;
    void workInSpareTime() override;

private:
    EditBox& box(Box box) const { return *boxes_[Index(box)]; }

    QWidget& window_;
    std::array<EditBox*, kBoxCount> boxes_;
    StatusBar& statusBar_;
    std::function<void(CodePageId)> describe_;
    std::vector<QMetaObject::Connection> reports_;
    bool writing_ = false;  // a change the surface makes is not the user's
    WindowLogic* logic_ = nullptr;
    QTimer spare_;  // a zero timer: runs when the event loop has nothing else
};

}  // namespace marvek

// MainWindow: the window and its eight controls, built from the window's description with the
// platform's own window, buttons and status bar and the project's edit boxes.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "win32/code_page_win32.h"
#include "win32/dpi.h"
#include "editing/box_commands.h"
#include "editing/choice_menu.h"
#include "win32/edit_box.h"
#include "window/start_code_page.h"
#include "window/window_description.h"
#include "window/window_keys.h"
#include "window/window_logic.h"
#include "window/window_surface.h"

namespace marvek {

// The window's surface for the shared logic, which holds the handlers the description binds.
class MainWindow : public WindowSurface {
public:
    // The run starts in the system's ANSI code page when it is one of the double-byte four.
    MainWindow() : logic_(*this, codePage_, CodePageOfAnsi(GetACP())) {}

    // Builds the window hidden with all its controls, runs the created handler and shows it.
    // False when the window or a control could not be made; nothing is shown then.
    bool Create(HINSTANCE instance);
    HWND hwnd() const { return hwnd_; }

    // The keys the window handles before the focused control sees them: Tab and Shift+Tab,
    // and Enter where no edit box takes it. True when the key was used.
    bool PreTranslate(const MSG& msg);

    // WindowSurface
    TextRef boxText(Box box) const override { return edit(box).text(); }
    BoxText setBoxText(Box box, BoxText text) override { return edit(box).setText(std::move(text)); }
    void appendBoxText(Box box, BoxText text) override { edit(box).appendText(std::move(text)); }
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
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    bool createControls(HINSTANCE instance);
    // The outer size at the window's DPI: the design's client area scaled, in the frame the
    // system draws at that DPI.
    SIZE outerSize() const;
    // Every control but the docked status bar at its place scaled to the window's DPI.
    RECT controlRect(std::size_t i) const;
    // A new DPI, when the window moves to another screen: fonts, places and size follow it.
    void dpiChanged(UINT dpi, const RECT* suggested);
    void dockStatusBar();
    // Tab-order list: the tab stops that are visible and enabled, in the reverse of the
    // description order.
    std::vector<HWND> tabOrder() const;
    // Each control in description order, as the window's key rules see it.
    std::array<KeyedControl, kControlCount> keyedControls() const;
    void focusFirst();
    // Runs the click handler of the description's control i, as a click would.
    void click(std::size_t i);
    // Gives the bar the panes' edges; false when it takes none of them.
    bool setPanes();
    void showPanes();
    // The code pages offered at the point of a click on the status bar.
    void statusBarClicked(POINT screen);
    // What a screen reader hears of the window and its controls, for a code page.
    void describe(CodePageId id);

    EditBox& edit(Box box) const { return *EditBox::Of(boxes_[Index(box)]); }
    HWND statusBar() const;

    struct Pane {
        std::wstring text;
        std::int32_t width;
    };

    CodePageWin32 codePage_;
    WindowLogic logic_;
    std::shared_ptr<const ChoiceMenu> codePageMenu_;
    std::shared_ptr<const BoxCommands> byteFormCommands_;
    std::shared_ptr<const ChoiceMenu> garbleMenu_;
    HWND hwnd_ = nullptr;
    UINT dpi_ = kDesignDpi;
    std::unique_ptr<GuiFont> font_;
    std::array<HWND, kControlCount> controls_{};  // in the description's order
    std::array<HWND, kBoxCount> boxes_{};
    HWND lastFocus_ = nullptr;
    std::vector<Pane> panes_;
    std::wstring notice_;
};

}  // namespace marvek

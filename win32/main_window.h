// MainWindow: the window and its eight controls, built from the window's description with the
// platform's own window, buttons and status bar and the project's edit boxes.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/text.h"
#include "win32/edit_box.h"

namespace marvek {

class MainWindow {
public:
    // Builds the window hidden with all its controls, runs OnCreated and shows it. False when
    // the window or a control could not be made; nothing is shown then.
    bool Create(HINSTANCE instance);
    HWND hwnd() const { return hwnd_; }

    // The keys the window handles before the focused control sees them: Tab and Shift+Tab,
    // and Enter where no edit box takes it. True when the key was used.
    bool PreTranslate(const MSG& msg);

    // The handlers.
    void OnCreated();
    void OnTextToHexClicked();
    void OnHexToTextClicked();
    void OnRemoveSpacesUpperClicked();
    void OnRemoveSpacesLowerClicked();

    // The user-interface operations the handlers rest on.
    Text GetEditText(const EditBox& box) const;
    void SetEditText(EditBox& box, const Text& text);
    void AppendEditText(EditBox& box, const Text& text);
    void SetWindowCaption(const Text& caption);
    std::int32_t GetWindowWidth() const;
    std::int32_t AddStatusPane(const Text& text, std::int32_t width = 50, const Text& tip = Text(),
                               std::int32_t icon = -1, std::int32_t border = 0);

    EditBox& 编辑框1() const { return *EditBox::Of(control(kEdit1)); }
    EditBox& 编辑框2() const { return *EditBox::Of(control(kEdit2)); }
    EditBox& 编辑框3() const { return *EditBox::Of(control(kEdit3)); }
    HWND 状态条1() const { return control(kStatus); }

private:
    // The controls in the order of the description: the first is the topmost.
    enum Index { kButton4, kButton3, kStatus, kButton2, kButton1, kEdit3, kEdit2, kEdit1, kCount };
    HWND control(Index i) const { return controls_[i]; }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    bool createControls(HINSTANCE instance);
    void dockStatusBar();
    // Tab-order list: the tab stops that are visible and enabled, in the reverse of the
    // description order.
    std::vector<HWND> tabOrder() const;
    void focusFirst();
    void click(Index button);

    struct Pane {
        std::wstring text, tip;
        std::int32_t width, icon, border;
    };

    HWND hwnd_ = nullptr;
    std::array<HWND, kCount> controls_{};
    HWND lastFocus_ = nullptr;
    std::vector<Pane> panes_;
};

}  // namespace marvek

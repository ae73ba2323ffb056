// MainWindow: the program's one window, built from its description.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "editing/box_commands.h"
#include "editing/choice_menu.h"
#include "qt/code_page.h"
#include "window/window_description.h"
#include "window/window_keys.h"

namespace marvek {

class EditBox;
class PushButton;
class QtWindowSurface;
class StatusBar;
class WindowLogic;
struct ControlEntry;

// Top-left corner of the window's outer rectangle, centred on the full primary screen.
// Truncates toward zero and is not clamped: it may be negative.
QPoint StartPosition(QSize screen);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Built from the description, which outlives the window.
    explicit MainWindow(const WindowDescription& description);
    ~MainWindow() override;

    // The controls by the names the description gives them.
    EditBox* editBox(Box box) const { return editBoxes_[Index(box)]; }
    PushButton* button(Button button) const { return buttons_[Index(button)]; }
    StatusBar* 状态条1() const { return statusBar_; }
    // The control of that name in the description, or nullptr.
    QWidget* control(std::string_view name) const;
    // The controls in Tab order as it stands now: Tab stops that are visible and enabled.
    std::vector<QWidget*> tabOrder() const;

    // What the window does: the handlers bound to its events, and the link session.
    WindowLogic& logic() const { return *logic_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend bool CreateMainWindow(const WindowDescription& description);
    bool build();
    QWidget* createControl(const ControlEntry& entry);
    void runHandler(Handler handler);
    // Each control in description order, as the window's key rules see it.
    std::vector<KeyedControl> keyedControls() const;
    bool handleKey(QWidget* focus, QKeyEvent* key);
    // Whether a point of the client area lies on no control.
    bool onBackground(QPoint pos) const;
    void fitOuterSize();
    // What a screen reader hears of the window and its controls, for a code page.
    void describe(CodePageId id);
    void statusBarClicked(QPoint globalPos);

    const WindowDescription& description_;
    std::vector<std::pair<const ControlEntry*, QWidget*>> controls_;  // description order
    std::array<EditBox*, kBoxCount> editBoxes_{};
    std::array<PushButton*, kButtonCount> buttons_{};
    StatusBar* statusBar_ = nullptr;
    QtCodePage codePage_;
    std::unique_ptr<QtWindowSurface> surface_;
    std::unique_ptr<WindowLogic> logic_;
    std::shared_ptr<const ChoiceMenu> codePageMenu_;
    std::shared_ptr<const BoxCommands> byteFormCommands_;
    std::shared_ptr<const ChoiceMenu> garbleMenu_;
    QPoint startPosition_;
    bool outerSizeFitted_ = false;
};

// The window while it exists, else nullptr.
MainWindow* TheMainWindow();

// Builds the window hidden, runs its created handler, then shows it with the focus in the
// first edit box. Gives false, with nothing shown, when the window or a control cannot be built
// from the description.
bool CreateMainWindow(const WindowDescription& description = MainWindowDescription());

}  // namespace marvek

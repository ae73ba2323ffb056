/*
 * Runs the program's main window on Win32. Create registers the classes and makes the window at
 * the system DPI, then resizes and recentres it for the window's own DPI. It then builds the
 * controls from the description and gives the edit boxes their menus, all before the logic's
 * onCreated step runs. Proc hands each message to handle through the pointer stored at
 * WM_NCCREATE. handle paints the background, docks the status bar, follows DPI changes, and passes
 * button clicks and edit changes to logic_ unless events are blocked. Tab and Enter go through
 * PreTranslate, spare work runs on two timers, and the status bar's panes and the accessible
 * descriptions follow the code page.
 */
#include "win32/main_window.h"

#include <commctrl.h>
#include <initguid.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "core/alloc.h"
#include "win32/button_accessible.h"
#include "win32/choice_menu.h"
#include "window/garble_menu.h"
#include "win32/resources.h"
#include "win32/shell.h"
#include "win32/xp_look.h"
#include "window/byte_form_menu.h"
#include "window/code_page_menu.h"
#include "window/event_gate.h"
#include "window/listing_wrap.h"
#include "window/status_panes.h"
#include "window/window_keys.h"

namespace marvek {
namespace {

// The class name Create registers and then uses to make the window.
constexpr wchar_t kWindowClass[] = L"MarvekMainWindow";
// kSpareTimer runs spare work at the shortest interval. kIdleTimer fires once, 15 seconds after
// spare work runs out, to give buffers back.
constexpr UINT_PTR kSpareTimer = 1;
constexpr UINT_PTR kIdleTimer = 2;
constexpr UINT kIdleMilliseconds = 15000;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Every edit box is multiline and keeps Enter for itself; these style bits go to each EditBox
// window.
constexpr DWORD kEditStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_MULTILINE | BS_CENTER | BS_VCENTER;
constexpr DWORD kStatusStyle = WS_CHILD | CCS_BOTTOM | SBT_TOOLTIPS;

// A set sign bit from GetKeyState means the key was down when the current message was posted.
bool Down(int vk) { return GetKeyState(vk) < 0; }

std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
// Converts UTF-8 to UTF-16, then widens it unit by unit.
std::wstring Wide(std::string_view utf8) { return Wide(Utf8ToUtf16(utf8)); }
// Index i follows the description's order, which is also the order of controls_; a control's id is
// i + 1.
const ControlEntry& EntryAt(std::size_t i) { return MainWindowDescription().controls[i]; }

// Turns an origin-and-size rect into the edge form that RECT uses.
RECT Edges(const Rect& r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }

// Centred on the primary screen, its full size; the division truncates toward zero and nothing
// is clamped.
POINT Centred(SIZE outer) {
    // Example: a 1024-pixel screen and a 500-pixel window give x = 262; a window wider than the
    // screen gets a negative x.
    return POINT{(GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2};
}

}  // namespace

// Returns false if the window or a control cannot be made, or if onCreated destroyed the window.
bool MainWindow::Create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    EditBox::Register(instance);

    // Made at the size for the primary screen's DPI; the window's own DPI is known once it
    // exists, and its size and place follow that.
    dpi_ = SystemDpi();
    // This first size and place are worked out at the system DPI, since the window's own DPI is
    // not known yet.
    SIZE outer = outerSize();
    POINT at = Centred(outer);
    const WindowEntry& entry = MainWindowDescription().window;
    hwnd_ = CreateWindowExW(0, kWindowClass, Wide(entry.caption).c_str(), kWindowStyle, at.x, at.y, outer.cx, outer.cy,
                            nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    // The window's own DPI may differ from the system's. Size and centre are worked out again, and
    // the window is moved only if they changed, without repainting since it is still hidden.
    dpi_ = WindowDpi(hwnd_);
    outer = outerSize();
    at = Centred(outer);
    RECT r;
    GetWindowRect(hwnd_, &r);
    if (r.left != at.x || r.top != at.y || r.right - r.left != outer.cx || r.bottom - r.top != outer.cy) {
        MoveWindow(hwnd_, at.x, at.y, outer.cx, outer.cy, FALSE);
    }
    // Both icons from the one 128 x 128 image, at the sizes the system shows at this DPI.
    auto icon = [&](int cx, int cy) {
        // LoadImageW scales the icon resource to the size asked for.
        return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, cx, cy, 0));
    };
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, icon(SystemMetricAt(SM_CXICON, dpi_), SystemMetricAt(SM_CYICON, dpi_)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, icon(SystemMetricAt(SM_CXSMICON, dpi_), SystemMetricAt(SM_CYSMICON, dpi_)));
    // font_ keeps the font alive as long as the controls that use it.
    font_ = std::make_unique<GuiFont>(dpi_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->get()), FALSE);

    // If a control fails, the half-built window and its children are destroyed, and hwnd_ is
    // cleared so later calls see no window.
    if (!createControls(instance)) {
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        return false;
    }
    // One code page menu is shared by every box. 编辑框2 also gets the byte-form commands, and 编辑框1
    // gets the garble menu ahead of the code page menu.
    codePageMenu_ = std::make_shared<const ChoiceMenu>(CodePageMenu(logic_));
    for (HWND box : boxes_) EditBox::Of(box)->setChoiceMenu(codePageMenu_);
    byteFormCommands_ = std::make_shared<const BoxCommands>(ByteFormCommands(logic_));
    EditBox::Of(boxes_[Index(Box::编辑框2)])->setCommands(byteFormCommands_);
    // 乱码还原 works on 编辑框1's text, just above 代码页.
    garbleMenu_ = std::make_shared<const ChoiceMenu>(GarbleMenu(logic_));
    edit(Box::编辑框1).setChoiceMenus({garbleMenu_, codePageMenu_});
    // Sets the accessible descriptions for the current code page before onCreated runs.
    describe(logic_.codePage());
    (logic_.*entry.onCreated)();
    // onCreated may destroy the window; if it does, Create reports failure instead of showing it.
    if (!IsWindow(hwnd_)) return false;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    return true;
}

bool MainWindow::createControls(HINSTANCE instance) {
    // Made in the reverse of the description order, still hidden.
    for (std::size_t i = kControlCount; i-- > 0;) {
        const ControlEntry& c = EntryAt(i);
        // Ids start at 1, so no control has id 0; handle subtracts the one again.
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1));
        const RECT place = controlRect(i);
        const Rect r{place.left, place.top, place.right - place.left, place.bottom - place.top};
        HWND h = nullptr;
        if (const EditBoxSettings* e = c.EditBox()) {
            h = CreateWindowExW(e->thinSunkenEdge ? WS_EX_STATICEDGE : 0, kEditBoxClass, Wide(e->text).c_str(), kEditStyle,
                                r.left, r.top, r.width, r.height, hwnd_, id, instance, nullptr);
            // boxes_ is indexed by Box, while controls_ is indexed by description position.
            boxes_[Index(e->box)] = h;
        } else if (const PushButtonSettings* b = c.PushButton()) {
            h = CreateWindowExW(0, WC_BUTTONW, Wide(b->caption).c_str(),
                                kButtonStyle | (b->isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), r.left, r.top, r.width,
                                r.height, hwnd_, id, instance, nullptr);
        } else if (const StatusBarSettings* bar = c.StatusBar()) {
            h = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, kStatusStyle | (bar->sizeGrip ? SBARS_SIZEGRIP : 0), r.left,
                                r.top, r.width, r.height, hwnd_, id, instance, nullptr);
        }
        // One control that cannot be made fails the whole build.
        if (!h) return false;
        controls_[i] = h;
        if (c.PushButton()) NameButtonForReaders(h, Wide(AccessibleName(c.accessible)));
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_->get()), FALSE);
        if (const EditBoxSettings* e = c.EditBox()) {
            EditBox::Of(h)->setWrapRule(WrapRuleOf(e->box));
            // EditBox answers EM_LIMITTEXT without setting any limit.
            SendMessageW(h, EM_LIMITTEXT, 0, 0);
            // The starting selection comes from the description; EM_SCROLLCARET then brings the
            // caret into view.
            SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(e->selectionStart),
                         static_cast<LPARAM>(e->selectionStart + e->selectionLength));
            SendMessageW(h, EM_SCROLLCARET, 0, 0);
            // Edit boxes answer screen readers themselves, so their name and description go to the
            // box rather than into an annotation.
            EditBox::Of(h)->setAccessibleText(Utf8ToUtf16(AccessibleName(c.accessible)),
                                              Utf8ToUtf16(AccessibleDescription(c.accessible, logic_.codePage())));
        } else if (c.StatusBar()) {
            SendMessageW(h, CCM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_3DFACE)));
            // The bar starts in simple mode; setPanes turns that off once panes are added.
            SendMessageW(h, SB_SIMPLE, TRUE, 0);
        }
    }
    // Stacked in the description order, the first on top.
    HWND after = HWND_TOP;
    // Each control is placed below the one before it, so the first in description order ends on
    // top, whatever the reversed creation order left.
    for (HWND h : controls_) {
        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
    // The bar is docked before anything is shown; the controls are then shown without being
    // activated.
    dockStatusBar();
    for (HWND h : controls_) ShowWindow(h, SW_SHOWNA);
    return true;
}

SIZE MainWindow::outerSize() const {
    // The description gives the outer size at the design DPI; the client area inside it is
    // what holds the layout.
    const RECT frame = OuterForClient(RECT{}, kWindowStyle, 0, kDesignDpi);
    // The frame at the design DPI is taken off the design outer size, the client size that remains
    // is scaled to dpi_, and the frame at dpi_ is added back. The frame is never scaled along with
    // the client.
    const RECT client{0, 0, ScaleToDpi(kWindowOuterWidth - (frame.right - frame.left), dpi_),
                      ScaleToDpi(kWindowOuterHeight - (frame.bottom - frame.top), dpi_)};
    const RECT outer = OuterForClient(client, kWindowStyle, 0, dpi_);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

// The description's design rect, scaled to the current DPI.
RECT MainWindow::controlRect(std::size_t i) const { return ScaleToDpi(Edges(EntryAt(i).design), dpi_); }

void MainWindow::dpiChanged(UINT dpi, const RECT* suggested) {
    // A DPI of zero, or one that has not changed, does nothing.
    if (dpi == 0 || dpi == dpi_) return;
    const UINT old = dpi_;
    dpi_ = dpi;
    // The controls take the new font before the old one goes.
    auto font = std::make_unique<GuiFont>(dpi_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font->get()), FALSE);
    for (HWND h : controls_) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font->get()), FALSE);
    // The old font is freed here, only after every control has the new one.
    font_ = std::move(font);
    // The panes' widths were given in pixels at the old DPI: the banner still fills the bar.
    for (Pane& p : panes_) {
        // Example: a 300-pixel pane at 96 DPI becomes MulDiv(300, 144, 96) = 450 at 144 DPI.
        // Widths of 0 or -1 stay as they are.
        if (p.width > 0) p.width = MulDiv(p.width, static_cast<int>(dpi), static_cast<int>(old));
    }
    if (!panes_.empty()) setPanes();
    for (std::size_t i = 0; i < kControlCount; ++i) {
        // The status bar is skipped here; dockStatusBar places it after the window has been
        // resized.
        if (EntryAt(i).StatusBar()) continue;
        const RECT r = controlRect(i);
        SetWindowPos(controls_[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The place the system suggests on the new screen, else the window's own, at the window's
    // own size there.
    RECT now;
    GetWindowRect(hwnd_, &now);
    const POINT at = suggested ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
    const SIZE outer = outerSize();
    SetWindowPos(hwnd_, nullptr, at.x, at.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    dockStatusBar();
    // Repaints everything: background, frames and all children.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The first control the description marks as a status bar, or nullptr if there is none.
HWND MainWindow::statusBar() const {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        if (EntryAt(i).StatusBar()) return controls_[i];
    }
    return nullptr;
}

// The bar fits itself to the bottom of the client area, the full width, in answer to WM_SIZE.
void MainWindow::dockStatusBar() {
    // Does nothing when there is no bar.
    if (HWND bar = statusBar()) SendMessageW(bar, WM_SIZE, SIZE_RESTORED, 0);
}

// Builds what TabOrder and TakeWindowKey work from; an edit box takes Enter only while it is not
// read-only.
std::array<KeyedControl, kControlCount> MainWindow::keyedControls() const {
    std::array<KeyedControl, kControlCount> keyed;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        HWND h = controls_[i];
        const EditBox* box = EditBox::Of(h);
        keyed[i] = {.tabStop = EntryAt(i).TabStop(),
                    .visible = IsWindowVisible(h) != FALSE,
                    .enabled = IsWindowEnabled(h) != FALSE,
                    .defaultButton = EntryAt(i).DefaultButton(),
                    .takesEnter = box && !box->isReadOnly()};
    }
    return keyed;
}

std::vector<HWND> MainWindow::tabOrder() const {
    std::vector<HWND> order;
    // TabOrder answers in description indexes, which are mapped here to windows.
    for (std::size_t i : TabOrder(keyedControls())) order.push_back(controls_[i]);
    return order;
}

void MainWindow::focusFirst() {
    const std::vector<HWND> order = tabOrder();
    // With no control in the tab order, the focus stays where it is.
    if (!order.empty()) SetFocus(order.front());
}

void MainWindow::click(std::size_t i) {
    // Sends the same WM_COMMAND a real click would, so handle runs the button's onClick.
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(i + 1, BN_CLICKED), reinterpret_cast<LPARAM>(controls_[i]));
}

bool MainWindow::PreTranslate(const MSG& msg) {
    // Only key-downs aimed at this window or one of its children are looked at; every other
    // message gets false.
    if (msg.message != WM_KEYDOWN || !hwnd_) return false;
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    KeyPress press{.shift = Down(VK_SHIFT), .ctrlOrAlt = Down(VK_CONTROL) || Down(VK_MENU)};
    // Ctrl and Alt count as one modifier; keys other than Tab and Enter leave press.key at its
    // default.
    if (msg.wParam == VK_TAB) press.key = WindowKey::Tab;
    else if (msg.wParam == VK_RETURN) press.key = WindowKey::Enter;

    HWND focus = GetFocus();
    std::optional<std::size_t> focused;
    // focused stays empty when the focus is outside the controls.
    for (std::size_t i = 0; i < kControlCount; ++i)
        if (controls_[i] == focus) focused = i;
    // The answer is TakeWindowKey's own. Focus moves and clicks are carried out through the two
    // callbacks.
    return TakeWindowKey(press, keyedControls(), focused,
                         {.focus = [this](std::size_t i, bool) { SetFocus(controls_[i]); },
                          .click = [this](std::size_t i) { click(i); }});
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* window = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // The MainWindow pointer is the last argument of CreateWindowExW. It is stored at
        // WM_NCCREATE, and hwnd_ is set there, so handle works during creation too.
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE find no pointer and get default handling.
    return window ? window->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd_, &r);
        // Fills the whole client area with the face colour and reports the background as erased.
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // The edit boxes: black text on the system face colour.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        // EditBox's paint code fills its background with this brush and reads the text and back
        // colours set on the DC.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_SIZE:
        // Docking runs first, then the message falls through to DefWindowProcW.
        dockStatusBar();
        break;
    case WM_DPICHANGED:
        // HIWORD of wp is the new DPI, and lp points to the place the system suggests.
        dpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_LBUTTONDOWN: {
        // A press on the bare background moves the window as its caption bar would.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd_, &p);
        // Posting WM_NCLBUTTONDOWN with HTCAPTION and a point in screen coordinates starts the
        // system's move.
        PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            // The focused child is remembered when the window loses activation, for WM_SETFOCUS to
            // give it back.
            if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        }
        break;
    case WM_SETFOCUS:
        // The control that had the focus when the window was left gets it back.
        if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) && IsWindowEnabled(lastFocus_)) {
            SetFocus(lastFocus_);
        } else {
            focusFirst();
        }
        return 0;
    case WM_COMMAND: {
        // An id of 0 wraps to a huge i and fails the range check. A zero lp is a message from no
        // control, and it is not handled here either.
        const std::size_t i = LOWORD(wp) - 1u;
        if (!lp || i >= kControlCount || EventsBlocked()) break;
        const ControlEntry& c = EntryAt(i);
        if (const PushButtonSettings* b = c.PushButton(); b && HIWORD(wp) == BN_CLICKED) {
            (logic_.*b->onClick)();
            return 0;
        }
        if (const EditBoxSettings* e = c.EditBox()) {
            // EN_CHANGE and the box's kEnCaretMoved notice each reach the logic with the Box that
            // sent them.
            if (HIWORD(wp) == EN_CHANGE) logic_.boxEdited(e->box);
            if (HIWORD(wp) == kEnCaretMoved) logic_.selectionChanged(e->box);
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        const auto* from = reinterpret_cast<const NMHDR*>(lp);
        // Only clicks on the status bar count, and not while events are blocked. The point comes
        // from GetMessagePos, in screen coordinates.
        if (from && from->hwndFrom == statusBar() && from->code == NM_CLICK && !EventsBlocked()) {
            const DWORD at = GetMessagePos();
            statusBarClicked(POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)});
            return TRUE;
        }
        break;
    }
    case WM_TIMER:
        if (wp == kSpareTimer) {
            // When spareWork returns false nothing is left to do: the fast timer stops and the
            // idle timer starts.
            if (!logic_.spareWork()) {
                KillTimer(hwnd_, kSpareTimer);
                SetTimer(hwnd_, kIdleTimer, kIdleMilliseconds, nullptr);
            }
            return 0;
        }
        if (wp == kIdleTimer) {
            KillTimer(hwnd_, kIdleTimer);
            // Fifteen seconds without new spare work gives the spare buffers back.
            ReleaseSpareBuffers();
            return 0;
        }
        break;
    case WM_DESTROY:
        // Destroying the window ends the message loop with code 0.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// WM_TIMER comes only when no other message waits: a step never holds up input. The memory
// made ready, and what conversions left warm, go back once the window has been left alone.
void MainWindow::workInSpareTime() {
    // Spare work starts again, and any idle release still pending is cancelled, so the buffers
    // stay while work goes on.
    KillTimer(hwnd_, kIdleTimer);
    SetTimer(hwnd_, kSpareTimer, USER_TIMER_MINIMUM, nullptr);
}

// The bar shows which code page converts; a click there offers the others, as editors'
// encoding indicators do.
void MainWindow::statusBarClicked(POINT screen) {
    // Nothing is offered before the code page menu exists.
    if (!codePageMenu_) return;
    // Item ids start at 1, because TPM_RETURNCMD makes TrackPopupMenu return 0 when nothing is
    // chosen.
    constexpr UINT kFirst = 1;
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendChoiceItems(menu, *codePageMenu_, kFirst);
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    // RunChoice gets the chosen id, which is 0 when the menu was dismissed.
    RunChoice(*codePageMenu_, chosen, kFirst);
}

// The window, its buttons and its status bar are the platform's, and so are their accessible
// objects: their descriptions are annotations on those (the edit boxes answer for themselves).
// A button's name is one too, where the reader's system honours it (win32/button_accessible.h
// names the buttons where it does not).
void MainWindow::describe(CodePageId id) {
    // COM is set up on the first call only, in this thread's apartment; the result is not used
    // again.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)com;
    IAccPropServices* props = nullptr;
    // If the annotation service cannot be made, no description is set.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void**>(&props))) || !props)
        return;
    auto annotate = [&](HWND h, const Accessible& a) {
        props->SetHwndPropStr(h, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                              Wide(AccessibleDescription(a, id)).c_str());
    };
    annotate(hwnd_, MainWindowDescription().window.accessible);
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ControlEntry& entry = EntryAt(i);
        // Edit boxes are skipped because they set their own accessible text.
        if (entry.EditBox()) continue;
        annotate(controls_[i], entry.accessible);
        if (entry.PushButton())
            props->SetHwndPropStr(controls_[i], OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                  Wide(AccessibleName(entry.accessible)).c_str());
    }
    props->Release();
}

// ---- the surface ----

WindowSurface::Range MainWindow::selection(Box box) const {
    const EditBoxModel& m = edit(box).model();
    return {m.selectionStart(), m.selectionEnd()};
}

// The third argument is not used.
void MainWindow::setLinkedRange(Box box, Range range, std::u16string_view) {
    edit(box).setLinkedRange(range.from, range.to);
}

void MainWindow::setCaption(std::u16string_view caption) { SetWindowTextW(hwnd_, Wide(caption).c_str()); }

std::int32_t MainWindow::windowWidth() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    // The outer width, frame included.
    return r.right - r.left;
}

void MainWindow::setLook(std::int32_t scheme) { SetXpLook(scheme); }

void MainWindow::setNotice(std::u16string_view notice) {
    notice_ = Wide(notice);
    // showPanes puts the notice in the first pane for as long as it is not empty.
    showPanes();
}

// A pane after the others, with a sunken border, no icon and no tip.
void MainWindow::addStatusPane(std::u16string_view text, std::int32_t width) {
    // Any width below -1 is raised to -1.
    panes_.push_back({Wide(text), std::max(width, -1)});
    // Texts are shown only when the bar accepted the new parts.
    if (setPanes()) showPanes();
}

void MainWindow::showCodePage(CodePageId id, std::u16string_view banner) {
    if (!panes_.empty()) {
        // The banner replaces the first pane's text, though a notice still shows over it; the
        // descriptions then follow the new code page.
        panes_.front().text = Wide(banner);
        showPanes();
    }
    describe(id);
}

bool MainWindow::setPanes() {
    HWND bar = statusBar();
    std::vector<std::int32_t> edges = PaneRightEdges(panes_);
    // Simple mode is turned off so the parts show. If SB_SETPARTS fails, the earlier mode is put
    // back and false is returned.
    const BOOL wasSimple = static_cast<BOOL>(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    SendMessageW(bar, SB_SIMPLE, FALSE, 0);
    if (!SendMessageW(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()))) {
        SendMessageW(bar, SB_SIMPLE, wasSimple, 0);
        return false;
    }
    return true;
}

// The notice stands in the first pane in place of its text while there is one.
void MainWindow::showPanes() {
    HWND bar = statusBar();
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const std::wstring& text = i == 0 && !notice_.empty() ? notice_ : panes_[i].text;
        SendMessageW(bar, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(text.c_str()));
        // Each pane's icon and tip are cleared each time the texts are set.
        SendMessageW(bar, SB_SETICON, i, 0);
        SendMessageW(bar, SB_SETTIPTEXTW, i, reinterpret_cast<LPARAM>(L""));
    }
}

}  // namespace marvek

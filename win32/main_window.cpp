#include "win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "win32/code_page_win32.h"
#include "win32/resources.h"
#include "win32/shell.h"

namespace marvek {
namespace {

constexpr wchar_t kWindowClass[] = L"MarvekMainWindow";
constexpr int kOuterWidth = 416, kOuterHeight = 552;

// The controls as the window's description gives them, in its order (the first is the
// topmost). Until the shared description reaches this build, its values stand here.
enum class Kind { EditBox, PushButton, StatusBar };
struct ControlSpec {
    Kind kind;
    int left, top, width, height;
    const wchar_t* text;
    bool isDefault;
};
constexpr ControlSpec kControls[] = {
    {Kind::PushButton, 320, 155, 72, 20, L"去空格", false},                                      // 按钮4
    {Kind::PushButton, 320, 332, 72, 20, L"去空格", false},                                      // 按钮3
    {Kind::StatusBar, 0, 504, 289, 20, nullptr, false},                                          // 状态条1
    {Kind::PushButton, 18, 332, 280, 20, L"\u2191 十六进制     ==转换==      文本 \u2193", false},  // 按钮2
    {Kind::PushButton, 18, 155, 280, 20, L"\u2191 文本     ==转换==     十六进制 \u2193", true},    // 按钮1
    {Kind::EditBox, 2, 354, 400, 150, L"", false},                                               // 编辑框3
    {Kind::EditBox, 2, 177, 400, 150, L"", false},                                               // 编辑框2
    {Kind::EditBox, 2, 2, 400, 150, L"", false},                                                 // 编辑框1
};

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kEditStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_MULTILINE | BS_CENTER | BS_VCENTER;
constexpr DWORD kStatusStyle = WS_CHILD | CCS_BOTTOM | SBT_TOOLTIPS;

bool Down(int vk) { return GetKeyState(vk) < 0; }

std::wstring Wide(const Text& text) { return TextToWide(text); }
std::u16string Units(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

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

    // Centred on the primary screen, its full size; the division truncates toward zero and
    // nothing is clamped.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
    hwnd_ = CreateWindowExW(0, kWindowClass, L"Tolvane", kWindowStyle, x, y, kOuterWidth, kOuterHeight, nullptr,
                            nullptr, instance, this);
    if (!hwnd_) return false;
    RECT r;
    GetWindowRect(hwnd_, &r);
    if (r.right - r.left != kOuterWidth || r.bottom - r.top != kOuterHeight) {
        MoveWindow(hwnd_, x, y, kOuterWidth, kOuterHeight, FALSE);
    }
    // Both icons from the one 128 x 128 image.
    auto icon = [&](int cx, int cy) {
        return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, cx, cy, 0));
    };
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);

    if (!createControls(instance)) {
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        return false;
    }
    OnCreated();
    if (!IsWindow(hwnd_)) return false;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    return true;
}

bool MainWindow::createControls(HINSTANCE instance) {
    // Made in the reverse of the description order, still hidden.
    for (int i = kCount - 1; i >= 0; --i) {
        const ControlSpec& c = kControls[i];
        const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1));
        HWND h = nullptr;
        switch (c.kind) {
        case Kind::EditBox:
            h = CreateWindowExW(WS_EX_STATICEDGE, kEditBoxClass, c.text, kEditStyle, c.left, c.top, c.width, c.height,
                                hwnd_, id, instance, nullptr);
            break;
        case Kind::PushButton:
            h = CreateWindowExW(0, WC_BUTTONW, c.text, kButtonStyle | (c.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                c.left, c.top, c.width, c.height, hwnd_, id, instance, nullptr);
            break;
        case Kind::StatusBar:
            h = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, kStatusStyle, c.left, c.top, c.width, c.height, hwnd_, id,
                                instance, nullptr);
            break;
        }
        if (!h) return false;
        controls_[static_cast<std::size_t>(i)] = h;
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
        if (c.kind == Kind::EditBox) {
            SendMessageW(h, EM_LIMITTEXT, 0, 0);
            SendMessageW(h, EM_SETSEL, 0, 0);
            SendMessageW(h, EM_SCROLLCARET, 0, 0);
        } else if (c.kind == Kind::StatusBar) {
            SendMessageW(h, CCM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_3DFACE)));
            SendMessageW(h, SB_SIMPLE, TRUE, 0);
        }
    }
    // Stacked in the description order, the first on top.
    HWND after = HWND_TOP;
    for (HWND h : controls_) {
        SetWindowPos(h, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = h;
    }
    dockStatusBar();
    for (HWND h : controls_) ShowWindow(h, SW_SHOWNA);
    return true;
}

// The bar fits itself to the bottom of the client area, the full width, in answer to WM_SIZE.
void MainWindow::dockStatusBar() {
    if (HWND bar = control(kStatus)) SendMessageW(bar, WM_SIZE, SIZE_RESTORED, 0);
}

std::vector<HWND> MainWindow::tabOrder() const {
    std::vector<HWND> order;
    for (int i = kCount - 1; i >= 0; --i) {
        HWND h = controls_[static_cast<std::size_t>(i)];
        if (kControls[i].kind != Kind::StatusBar && IsWindowVisible(h) && IsWindowEnabled(h)) order.push_back(h);
    }
    return order;
}

void MainWindow::focusFirst() {
    const std::vector<HWND> order = tabOrder();
    if (!order.empty()) SetFocus(order.front());
}

void MainWindow::click(Index button) {
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(button + 1, BN_CLICKED), reinterpret_cast<LPARAM>(control(button)));
}

bool MainWindow::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !hwnd_) return false;
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    if (Down(VK_CONTROL) || Down(VK_MENU)) return false;
    if (msg.wParam == VK_TAB) {
        const std::vector<HWND> order = tabOrder();
        if (order.empty()) return true;
        const auto it = std::find(order.begin(), order.end(), GetFocus());
        const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
        std::ptrdiff_t i = it == order.end() ? -1 : it - order.begin();
        i = Down(VK_SHIFT) ? (i < 0 ? n - 1 : (i + n - 1) % n) : (i + 1) % n;
        SetFocus(order[static_cast<std::size_t>(i)]);
        return true;
    }
    if (msg.wParam == VK_RETURN && !Down(VK_SHIFT)) {
        HWND focus = GetFocus();
        // A multi-line edit box that is not read-only takes Enter as a line break.
        if (const EditBox* box = EditBox::Of(focus); box && !box->isReadOnly()) return false;
        for (int i = 0; i < kCount; ++i) {
            if (kControls[i].kind == Kind::PushButton && controls_[static_cast<std::size_t>(i)] == focus &&
                (GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsWindowEnabled(focus)) {
                click(static_cast<Index>(i));
                return true;
            }
        }
        for (int i = 0; i < kCount; ++i) {
            HWND h = controls_[static_cast<std::size_t>(i)];
            if (kControls[i].kind == Kind::PushButton && kControls[i].isDefault && IsWindowEnabled(h)) {
                click(static_cast<Index>(i));
                return true;
            }
        }
    }
    return false;
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* window = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return window ? window->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd_, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        // The edit boxes: black text on the system face colour.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_SIZE:
        dockStatusBar();
        break;
    case WM_LBUTTONDOWN: {
        // A press on the bare background moves the window as its caption bar would.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd_, &p);
        PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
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
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && lp && EventsOpen()) {
            switch (LOWORD(wp) - 1) {
            case kButton1: OnTextToHexClicked(); break;
            case kButton2: OnHexToTextClicked(); break;
            case kButton3: OnRemoveSpacesLowerClicked(); break;
            case kButton4: OnRemoveSpacesUpperClicked(); break;
            }
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// ---- the user-interface operations ----

Text MainWindow::GetEditText(const EditBox& box) const {
    const std::u16string_view s = box.text();
    return WideToText(std::wstring_view(reinterpret_cast<const wchar_t*>(s.data()), s.size()));
}

void MainWindow::SetEditText(EditBox& box, const Text& text) { box.setText(Units(Wide(text))); }

void MainWindow::AppendEditText(EditBox& box, const Text& text) { box.appendText(Units(Wide(text))); }

void MainWindow::SetWindowCaption(const Text& caption) { SetWindowTextW(hwnd_, Wide(caption).c_str()); }

std::int32_t MainWindow::GetWindowWidth() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    return r.right - r.left;
}

std::int32_t MainWindow::AddStatusPane(const Text& text, std::int32_t width, const Text& tip, std::int32_t icon,
                                       std::int32_t border) {
    HWND bar = 状态条1();
    const auto index = static_cast<std::int32_t>(panes_.size());
    panes_.push_back({Wide(text), Wide(tip), std::max(width, -1), std::max(icon, -1), border});
    // Right edges: the running sum of the widths; -1 reaches the bar's end, and every pane
    // after such a one gets 0.
    std::vector<int> edges;
    int sum = 0;
    bool open = false;
    for (const Pane& p : panes_) {
        if (open) {
            edges.push_back(0);
        } else if (p.width == -1) {
            edges.push_back(-1);
            open = true;
        } else {
            sum += p.width;
            edges.push_back(sum);
        }
    }
    const BOOL wasSimple = static_cast<BOOL>(SendMessageW(bar, SB_ISSIMPLE, 0, 0));
    SendMessageW(bar, SB_SIMPLE, FALSE, 0);
    if (!SendMessageW(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()))) {
        SendMessageW(bar, SB_SIMPLE, wasSimple, 0);
        return index;
    }
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const Pane& p = panes_[i];
        const WPARAM style = p.border == 1 ? SBT_NOBORDERS : p.border == 2 ? SBT_POPOUT : 0;
        SendMessageW(bar, SB_SETTEXTW, i | style, reinterpret_cast<LPARAM>(p.text.c_str()));
        SendMessageW(bar, SB_SETICON, i, 0);  // the bar has no image list
        SendMessageW(bar, SB_SETTIPTEXTW, i, reinterpret_cast<LPARAM>(p.tip.c_str()));
    }
    return index;
}

}  // namespace marvek

#include "win32/edit_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "editing/edit_keys.h"
#include "editing/edit_menu.h"
#include "win32/choice_menu.h"
#include "win32/edit_box_accessible.h"

namespace marvek {
namespace {

// The commands as menu items numbered from `first` in the order of `numbered`; a submenu for a
// command that has items.
void AppendCommands(HMENU menu, const BoxCommands& commands, UINT first, std::vector<const BoxCommand*>& numbered) {
    for (const BoxCommand& command : commands) {
        const auto* label = reinterpret_cast<const wchar_t*>(command.label.c_str());
        if (!command.items.empty()) {
            HMENU sub = CreatePopupMenu();
            if (!sub) continue;
            AppendCommands(sub, command.items, first, numbered);
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), label);
            continue;
        }
        AppendMenuW(menu, MF_STRING, first + static_cast<UINT>(numbered.size()), label);
        numbered.push_back(&command);
    }
}

constexpr UINT_PTR kSettleTimer = 1;
constexpr UINT_PTR kDragTimer = 2;
constexpr UINT kDragScrollMs = 50;

// Posted to itself: the loop is back, the controller settles and announces.
constexpr UINT kLoopMessage = WM_USER + 0x100;

bool Down(int vk) { return GetKeyState(vk) < 0; }

// The keys the shared table names, as virtual-key codes. Letter keys' codes follow the
// keyboard layout already.
constexpr std::pair<WPARAM, EditKey> kTableKeys[] = {
    {VK_LEFT, EditKey::Left}, {VK_RIGHT, EditKey::Right}, {VK_UP, EditKey::Up}, {VK_DOWN, EditKey::Down},
    {VK_HOME, EditKey::Home}, {VK_END, EditKey::End}, {VK_PRIOR, EditKey::PageUp}, {VK_NEXT, EditKey::PageDown},
    {VK_INSERT, EditKey::Insert}, {VK_DELETE, EditKey::Delete}, {VK_BACK, EditKey::Backspace},
    {VK_RETURN, EditKey::Return}, {'A', EditKey::A}, {'C', EditKey::C}, {'V', EditKey::V}, {'X', EditKey::X},
    {'Y', EditKey::Y}, {'Z', EditKey::Z},
};

// A key as the shared table names it, with the modifiers held. Ctrl with Alt is AltGr, which
// types characters and makes no chord of the table's.
EditChord ChordOf(WPARAM vk) {
    const auto* named =
        std::find_if(std::begin(kTableKeys), std::end(kTableKeys), [vk](const auto& k) { return k.first == vk; });
    if (named == std::end(kTableKeys)) return {};
    const EditKey key = named->second;
    if (Down(VK_LWIN) || Down(VK_RWIN)) return {};
    std::uint8_t m = kNoModifier;
    if (Down(VK_CONTROL)) m |= kCtrl;
    if (Down(VK_SHIFT)) m |= kShift;
    if (Down(VK_MENU)) m |= kAlt;
    return {key, m};
}

std::u16string_view Units(const wchar_t* s, std::size_t n) { return {reinterpret_cast<const char16_t*>(s), n}; }

}  // namespace

void EditBox::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EditBox::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kEditBoxClass;
    RegisterClassExW(&wc);
}

EditBox* EditBox::Of(HWND hwnd) {
    wchar_t name[64];
    if (!hwnd || !GetClassNameW(hwnd, name, 64) || wcscmp(name, kEditBoxClass) != 0) return nullptr;
    return reinterpret_cast<EditBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK EditBox::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* box = reinterpret_cast<EditBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        box = new EditBox(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
    }
    if (!box) return DefWindowProcW(hwnd, msg, wp, lp);
    const LRESULT r = box->handle(msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        if (box->accessible_) {
            box->accessible_->Detach();
            box->accessible_->Release();
        }
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete box;
    }
    return r;
}

// ---- the program's side ----

bool EditBox::isReadOnly() const { return ctl_.isReadOnly(); }

void EditBox::setAccessibleText(std::u16string name, std::u16string description) {
    accessibleName_ = std::move(name);
    accessibleDescription_ = std::move(description);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void EditBox::replaceAllAsUser(std::u16string_view text) { ctl_.replaceAll(text); }
BoxText EditBox::setText(BoxText text) { return ctl_.setText(std::move(text)); }
void EditBox::appendText(BoxText text) { ctl_.appendText(std::move(text)); }
void EditBox::select(Offset anchor, Offset caret) { ctl_.select(anchor, caret); }
void EditBox::setLinkedRange(Offset from, Offset to) { ctl_.setLinkedRange(from, to); }

// ---- what the controller asks ----

void EditBox::callWhenLoopIsBack() { PostMessageW(hwnd_, kLoopMessage, 0, 0); }

// Wrap points are put right on a timer: its messages wait for input and paint.
void EditBox::settleInSpareTime() { SetTimer(hwnd_, kSettleTimer, USER_TIMER_MINIMUM, nullptr); }

void EditBox::dragScrolling(bool on) {
    if (on) {
        SetTimer(hwnd_, kDragTimer, kDragScrollMs, nullptr);
    } else {
        KillTimer(hwnd_, kDragTimer);
    }
}

void EditBox::placeCaret() {
    if (!ctl_.isFocused()) return;
    POINT at;
    if (caretPoint(&at)) {
        SetCaretPos(at.x, at.y);
    } else {
        SetCaretPos(-10000, -10000);
    }
    placeComposition();
}

void EditBox::notifyTextChanged(const EditChange&, bool byUser) {
    if (byUser) notify(EN_CHANGE);
}

void EditBox::notifySelectionChanged() { notify(kEnCaretMoved); }

// The caret's own moves are the system caret's to tell (SetCaretPos); the text and the
// selection are the box's.
void EditBox::announce(bool textChanged, bool selectionMoved) {
    if (textChanged) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    if (selectionMoved) NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void EditBox::notify(WORD code) {
    if (HWND parent = GetParent(hwnd_)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), code), reinterpret_cast<LPARAM>(hwnd_));
    }
}

// The box's own object for its client area; the caret and the window frame are the system's.
LRESULT EditBox::accessibleObject(WPARAM wp) {
    // COM only once a reader asks: marshalling the object to the reader's process needs it.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)com;
    if (!accessible_) accessible_ = EditBoxAccessible::Create(this);
    return accessible_ ? LresultFromObject(__uuidof(IAccessible), wp, accessible_) : 0;
}

// ---- input ----

bool EditBox::key(WPARAM vk) {
    const EditBinding binding = FindEditBinding(ChordOf(vk), EditPlatform::Windows);
    // Enter breaks the line through its WM_CHAR, as the platform's box does, so that a
    // program's WM_CHAR of a carriage return breaks it too.
    if (binding.action == EditAction::None || binding.action == EditAction::InsertBreak) return false;
    ctl_.run(binding.action, binding.extend);
    return true;
}

void EditBox::character(wchar_t c) {
    if (c == L'\r') {
        ctl_.run(EditAction::InsertBreak);
        return;
    }
    if (IsHighSurrogate(c)) {
        highSurrogate_ = c;
        return;
    }
    std::u16string s;
    if (IsLowSurrogate(c) && highSurrogate_) s.push_back(highSurrogate_);
    highSurrogate_ = 0;
    s.push_back(c);
    // Control characters (Ctrl+letters, Backspace, Tab) type nothing.
    ctl_.type(s);
}

void EditBox::commitComposition() {
    HIMC imc = ImmGetContext(hwnd_);
    if (!imc) return;
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    std::wstring s(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
    if (bytes > 0) ImmGetCompositionStringW(imc, GCS_RESULTSTR, s.data(), bytes);
    ImmReleaseContext(hwnd_, imc);
    if (!s.empty()) ctl_.commitComposition(0, 0, Units(s.data(), s.size()));
}

// The input method's composition window starts at the caret, in the box's font, and its candidate
// list goes beside the caret's line without covering it. A caret scrolled out of view during a
// composition keeps both windows at the nearest edge of the box rather than off the screen.
void EditBox::placeComposition() {
    if (!ctl_.isFocused()) return;
    HIMC imc = ImmGetContext(hwnd_);
    if (!imc) return;
    POINT at;
    caretPoint(&at);
    const RECT r = textRect();
    const int lineHeight = ctl_.lineHeight();
    at.x = std::clamp<LONG>(at.x, r.left, r.right);
    at.y = std::clamp<LONG>(at.y, r.top, std::max<LONG>(r.top, r.bottom - lineHeight));
    COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = at;
    ImmSetCompositionWindow(imc, &composition);
    CANDIDATEFORM candidates{};
    candidates.dwIndex = 0;
    candidates.dwStyle = CFS_EXCLUDE;
    candidates.ptCurrentPos = at;
    candidates.rcArea = RECT{at.x, at.y, at.x + 1, at.y + lineHeight};
    ImmSetCandidateWindow(imc, &candidates);
    LOGFONTW font{};
    if (GetObjectW(font_, sizeof font, &font)) ImmSetCompositionFontW(imc, &font);
    ImmReleaseContext(hwnd_, imc);
}

// A box that takes no text takes no composition either: without an input context the input
// method stays closed there and its keys arrive as plain keys.
void EditBox::fitInputMethod() { ImmAssociateContextEx(hwnd_, nullptr, isReadOnly() ? 0 : IACE_DEFAULT); }

void EditBox::contextMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: at the caret.
        GetCaretPos(&screen);
        screen.y += ctl_.lineHeight();
        ClientToScreen(hwnd_, &screen);
    }
    HMENU menu = CreatePopupMenu();
    for (const EditAction action : kEditMenu) {
        if (action == EditAction::None) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::u16string text = EditMenuText(action, CurrentLanguage(), EditPlatform::Windows);
        const UINT state = ctl_.isAvailable(action) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | state, static_cast<UINT>(action), reinterpret_cast<const wchar_t*>(text.c_str()));
    }
    // The box's commands follow the edit actions' numbers, then each choice's, a block of its own.
    constexpr UINT kCommandFirst = 0x800;
    const std::shared_ptr<const BoxCommands> commands = commands_;
    std::vector<const BoxCommand*> numbered;
    if (commands) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendCommands(menu, *commands, kCommandFirst, numbered);
    }
    constexpr UINT kChoiceFirst = 0x1000, kChoiceBlock = 0x100;
    const std::vector<std::shared_ptr<const ChoiceMenu>> choices = choices_;
    std::vector<std::size_t> counts;
    if (!choices.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (std::size_t k = 0; k < choices.size(); ++k)
        counts.push_back(AppendChoiceSubmenu(menu, *choices[k], kChoiceFirst + static_cast<UINT>(k) * kChoiceBlock));
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (RunChoice(*choices[k], chosen, kChoiceFirst + static_cast<UINT>(k) * kChoiceBlock, counts[k])) return;
    if (chosen >= kCommandFirst && chosen - kCommandFirst < numbered.size()) {
        if (const BoxCommand* command = numbered[chosen - kCommandFirst]; command->run) command->run(*this);
        return;
    }
    if (chosen != 0) ctl_.run(static_cast<EditAction>(chosen));
}

void EditBox::readClipboard(const std::function<void(std::u16string_view)>& take) {
    bool taken = false;
    clipboard_.readText([&](std::u16string_view text) {
        taken = true;
        take(text);
    });
    if (!taken) take({});
}

void EditBox::replaceSelection(TextRef with) {
    ctl_.replace(ctl_.model().selectionStart(), ctl_.model().selectionEnd() - ctl_.model().selectionStart(), with);
}

// ---- messages ----

LRESULT EditBox::handle(UINT msg, WPARAM wp, LPARAM lp) {
    // Each kind of message has its handler; a message none answers goes to the system.
    using Handler = std::optional<LRESULT> (EditBox::*)(UINT, WPARAM, LPARAM);
    static constexpr Handler kHandlers[] = {&EditBox::keyMessage,   &EditBox::mouseMessage, &EditBox::imeMessage,
                                            &EditBox::focusMessage, &EditBox::paintMessage, &EditBox::textMessage,
                                            &EditBox::lineMessage,  &EditBox::windowMessage};
    for (Handler handler : kHandlers)
        if (const std::optional<LRESULT> result = (this->*handler)(msg, wp, lp)) return *result;
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Keys: the shared table's commands, and typed characters.
std::optional<LRESULT> EditBox::keyMessage(UINT msg, WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (key(wp)) return 0;
        break;
    case WM_SYSKEYDOWN:
        // Alt+Backspace undoes, as in the platform's box; its WM_SYSCHAR then opens no menu.
        sysKeyTaken_ = key(wp);
        if (sysKeyTaken_) return 0;
        break;
    case WM_SYSCHAR:
        if (sysKeyTaken_) {
            sysKeyTaken_ = false;
            return 0;
        }
        break;
    case WM_CHAR:
        character(static_cast<wchar_t>(wp));
        return 0;
    }
    return std::nullopt;
}

POINT EditBox::inText(LPARAM lp) const {
    const RECT r = textRect();
    return POINT{GET_X_LPARAM(lp) - r.left, GET_Y_LPARAM(lp) - r.top};
}

// The mouse: placing the caret, selecting by dragging and by words, the menu and the wheel.
std::optional<LRESULT> EditBox::mouseMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const POINT p = inText(lp);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        if (msg == WM_LBUTTONDOWN) {
            ctl_.press(p.x, p.y, wp & MK_SHIFT);
        } else {
            ctl_.doubleClick(p.x, p.y);
        }
        SetCapture(hwnd_);
        return 0;
    case WM_MOUSEMOVE:
        if (wp & MK_LBUTTON) ctl_.dragTo(p.x, p.y);
        return 0;
    case WM_LBUTTONUP:
        if (ctl_.isDragging()) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED: ctl_.release(); return 0;
    case WM_RBUTTONDOWN:
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        ctl_.rightClick(p.x, p.y);
        return 0;
    case WM_CONTEXTMENU: contextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
        const int steps = wheelRest_ / WHEEL_DELTA;
        wheelRest_ %= WHEEL_DELTA;
        const Offset per = lines == WHEEL_PAGESCROLL ? ctl_.view().linesInView() : static_cast<Offset>(lines);
        if (steps != 0) ctl_.wheel(steps * per);
        return 0;
    }
    }
    return std::nullopt;
}

// The input method: composing is typing, its result goes in as typed text.
std::optional<LRESULT> EditBox::imeMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_IME_CHAR: character(static_cast<wchar_t>(wp)); return 0;
    case WM_IME_STARTCOMPOSITION:
        if (isReadOnly()) return 0;
        // Composing is typing: the caret's line comes into view first.
        ctl_.showCaret();
        break;
    case WM_IME_NOTIFY:
        // Some input methods put their candidate list back where they like when they open it.
        if (wp == IMN_OPENCANDIDATE) placeComposition();
        break;
    case WM_IME_COMPOSITION:
        if (isReadOnly()) return 0;
        if (lp & GCS_RESULTSTR) {
            commitComposition();
            // The rest of the message, without the result, so it does not come again as
            // WM_IME_CHAR.
            lp &= ~static_cast<LPARAM>(GCS_RESULTSTR | GCS_RESULTREADSTR | GCS_RESULTCLAUSE | GCS_RESULTREADCLAUSE);
            if (!lp) return 0;
            return DefWindowProcW(hwnd_, msg, wp, lp);
        }
        break;
    }
    return std::nullopt;
}

// The focus: the caret and the selection show only while the box has it.
std::optional<LRESULT> EditBox::focusMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_SETFOCUS:
        CreateCaret(hwnd_, nullptr, caretWidth_, ctl_.lineHeight());
        ctl_.focusIn();
        ShowCaret(hwnd_);
        notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        ctl_.focusOut();
        DestroyCaret();
        notify(EN_KILLFOCUS);
        return 0;
    }
    return std::nullopt;
}

// Its life as a window: creation, font and size, timers, and what screen readers ask.
std::optional<LRESULT> EditBox::windowMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        ctl_.setReadOnly(GetWindowLongW(hwnd_, GWL_STYLE) & ES_READONLY);
        setFont(nullptr);
        fitInputMethod();
        return 0;
    case WM_SETFONT:
        setFont(reinterpret_cast<HFONT>(wp));
        if (LOWORD(lp)) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
        fitView();
        ctl_.ensureLayout();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_STYLECHANGED:
        if (wp == static_cast<WPARAM>(GWL_STYLE)) {
            ctl_.setReadOnly(reinterpret_cast<const STYLESTRUCT*>(lp)->styleNew & ES_READONLY);
            fitInputMethod();
        }
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        return 0;
    case WM_ENABLE: RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME); return 0;
    case WM_TIMER:
        if (wp == kSettleTimer && ctl_.settleSome()) KillTimer(hwnd_, kSettleTimer);
        if (wp == kDragTimer) ctl_.dragTick();
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lp) == OBJID_CLIENT) return accessibleObject(wp);
        break;
    case kLoopMessage: ctl_.loopIsBack(); return 0;
    }
    return std::nullopt;
}

}  // namespace marvek

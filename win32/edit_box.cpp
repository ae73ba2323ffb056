#include "win32/edit_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editing/control_pictures.h"
#include "editing/edit_actions.h"
#include "editing/edit_keys.h"
#include "editing/edit_menu.h"
#include "win32/alloc_failure.h"
#include "win32/dpi.h"
#include "win32/choice_menu.h"
#include "win32/edit_box_accessible.h"
#include "win32/shell.h"
#include "win32/xp_look.h"

namespace marvek {
namespace {

// The size of a bitmap compatible with a device context: rows of whole 32-bit words.
std::int64_t BitmapBytes(HDC dc, LONG width, LONG height) {
    const std::int64_t bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    return (std::int64_t{width} * bits + 31) / 32 * 4 * height;
}

// Between the look's ring and the text, so the caret at either end stays visible; in pixels at
// the design DPI.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;

constexpr UINT_PTR kSettleTimer = 1;
constexpr UINT_PTR kDragTimer = 2;
constexpr UINT kDragScrollMs = 50;

// Posted to itself: tell screen readers what changed since.
constexpr UINT kAnnounceMessage = WM_USER + 0x100;
constexpr unsigned kValueChanged = 1, kSelectionMoved = 2;

bool Down(int vk) { return GetKeyState(vk) < 0; }

// A key as the shared table names it, with the modifiers held. Ctrl with Alt is AltGr, which
// types characters and makes no chord of the table's.
EditChord ChordOf(WPARAM vk) {
    EditKey key = EditKey::Other;
    switch (vk) {
    case VK_LEFT: key = EditKey::Left; break;
    case VK_RIGHT: key = EditKey::Right; break;
    case VK_UP: key = EditKey::Up; break;
    case VK_DOWN: key = EditKey::Down; break;
    case VK_HOME: key = EditKey::Home; break;
    case VK_END: key = EditKey::End; break;
    case VK_PRIOR: key = EditKey::PageUp; break;
    case VK_NEXT: key = EditKey::PageDown; break;
    case VK_INSERT: key = EditKey::Insert; break;
    case VK_DELETE: key = EditKey::Delete; break;
    case VK_BACK: key = EditKey::Backspace; break;
    case VK_RETURN: key = EditKey::Return; break;
    // Letter keys' codes follow the keyboard layout already.
    case 'A': key = EditKey::A; break;
    case 'C': key = EditKey::C; break;
    case 'V': key = EditKey::V; break;
    case 'X': key = EditKey::X; break;
    case 'Y': key = EditKey::Y; break;
    case 'Z': key = EditKey::Z; break;
    default: return {};
    }
    if (Down(VK_LWIN) || Down(VK_RWIN)) return {};
    std::uint8_t m = kNoModifier;
    if (Down(VK_CONTROL)) m |= kCtrl;
    if (Down(VK_SHIFT)) m |= kShift;
    if (Down(VK_MENU)) m |= kAlt;
    return {key, m};
}

// The user's UI language as a locale name ("zh-CN"); empty if the system names none.
std::string UserUiLocale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (!LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0)) return {};
    // Locale names are ASCII.
    std::string s;
    for (const wchar_t* p = name; *p; ++p) s.push_back(static_cast<char>(*p));
    return s;
}

const wchar_t* Wide(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }
std::u16string_view Units(const wchar_t* s, std::size_t n) { return {reinterpret_cast<const char16_t*>(s), n}; }

// The clipboard may be held for a moment by another program.
bool OpenClipboardSoon(HWND owner) {
    for (int i = 0; i < 20; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(5);
    }
    return false;
}

COLORREF Mix(COLORREF a, COLORREF b) {
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// The colours a box draws with, asked of its parent as the platform's own box does.
struct Colours {
    COLORREF text, back;
    HBRUSH brush;
};

Colours ColoursOf(HWND box, HDC dc, bool readOnly) {
    const bool enabled = IsWindowEnabled(box);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(readOnly || !enabled ? COLOR_3DFACE : COLOR_WINDOW));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(box)) {
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, readOnly || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(box)));
    }
    Colours c{GetTextColor(dc), GetBkColor(dc), brush};
    if (!c.brush) c.brush = GetSysColorBrush(readOnly || !enabled ? COLOR_3DFACE : COLOR_WINDOW);
    return c;
}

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

bool EditBox::isReadOnly() const { return GetWindowLongW(hwnd_, GWL_STYLE) & ES_READONLY; }

void EditBox::setAccessibleText(std::u16string name, std::u16string description) {
    accessibleName_ = std::move(name);
    accessibleDescription_ = std::move(description);
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void EditBox::replaceAllAsUser(std::u16string_view text) {
    if (isReadOnly() || model_.text() == TextRef(text)) return;
    // Line breaks made "\r\n" as in a paste; an empty value empties the box.
    edit([&] {
        model_.selectAll();
        return text.empty() ? model_.deleteSelection() : model_.paste(text);
    });
}

// ---- the program's side ----

void EditBox::setText(BoxText text) {
    model_.setText(std::move(text));
    view_.setFirstLine(0);
    view_.followCaret();
    view_.forgetGoal();
    changed(false);
}

void EditBox::appendText(BoxText text) {
    model_.append(std::move(text));
    view_.followCaret();
    view_.forgetGoal();
    changed(false);
}

void EditBox::select(Offset anchor, Offset caret) {
    model_.select(anchor, caret);
    view_.forgetGoal();
    caretMoved();
}

void EditBox::setLinkedRange(Offset from, Offset to) {
    from = std::clamp<Offset>(from, 0, model_.size());
    to = std::clamp<Offset>(to, from, model_.size());
    if (from == linkedFrom_ && to == linkedTo_) return;
    linkedFrom_ = from;
    linkedTo_ = to;
    if (to > from) {
        // Brought into view, unless the box's own caret is being followed.
        const Offset line = lines_.lineAt(from);
        if (line < view_.firstLine() || line >= view_.firstLine() + view_.linesInView()) setFirstLine(line);
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- view ----

RECT EditBox::textRect() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    r.left += line_ + marginX_;
    r.right -= line_ + marginX_;
    r.top += line_ + marginTop_;
    r.bottom -= line_;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void EditBox::setFont(HFONT font) {
    // A new font comes with a new DPI too: the lines, margins and caret follow the window's.
    const UINT dpi = WindowDpi(hwnd_);
    const int line = line_;
    line_ = LineWidthAt(dpi);
    marginX_ = ScaleToDpi(kMarginX, dpi);
    marginTop_ = ScaleToDpi(kMarginTop, dpi);
    DWORD caret = 1;
    if (!SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &caret, 0) || caret == 0) caret = 1;
    caretWidth_ = static_cast<int>(caret) * line_;
    font_ = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const Offset top = lines_.isWrapped() ? lines_.lineStart(view_.firstLine()) : 0;
    measure_ = std::make_shared<GdiMeasure>(font_);
    lineHeight_ = measure_->lineHeight();
    widths_ = std::make_shared<CharWidths>(measure_);
    int units = 1;
    spaceWidth_ = std::max(2, static_cast<int>(widths_->at(u" ", 0, &units)));
    lines_.setWidths(widths_);
    geometry_.setWidths(widths_);
    if (line_ != line) {
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    fitView();
    view_.setFirstLine(lines_.lineAt(top));
    if (focused_) {
        CreateCaret(hwnd_, nullptr, caretWidth_, lineHeight_);
        placeCaret();
        ShowCaret(hwnd_);
    }
}

void EditBox::fitView() {
    const RECT r = textRect();
    lines_.setWrapWidth(std::max<LONG>(1, r.right - r.left));
    view_.setLinesInView((r.bottom - r.top) / lineHeight_);
}

void EditBox::setFirstLine(Offset line) {
    if (!view_.setFirstLine(line)) return;
    InvalidateRect(hwnd_, nullptr, FALSE);
    placeCaret();
}

void EditBox::ensureLayout() {
    if (view_.settle()) InvalidateRect(hwnd_, nullptr, FALSE);
    placeCaret();
}

bool EditBox::caretPoint(POINT* at) const {
    const Offset line = model_.caretLine();
    const RECT r = textRect();
    const Offset row = line - view_.firstLine();
    at->x = r.left + static_cast<LONG>(geometry_.xOf(line, model_.caret()));
    at->y = static_cast<LONG>(r.top + row * lineHeight_);
    return row >= 0 && at->y < r.bottom;
}

void EditBox::placeCaret() {
    if (!focused_) return;
    POINT at;
    if (caretPoint(&at)) {
        SetCaretPos(at.x, at.y);
    } else {
        SetCaretPos(-10000, -10000);
    }
    placeComposition();
}

void EditBox::lineWidths(Offset line, std::u16string* shown, std::vector<int>* dx) const {
    const TextRef text = model_.text();
    const Offset start = lines_.lineStart(line), end = lines_.lineEnd(line);
    shown->clear();
    dx->clear();
    for (Offset i = start; i < end;) {
        int units = 1;
        const int w = static_cast<int>(std::lround(widths_->at(text, i, &units)));
        if (units == 2) {
            shown->push_back(text[i]);
            shown->push_back(text[i + 1]);
            dx->push_back(w);
            dx->push_back(0);
        } else {
            shown->push_back(ShownUnit(text[i]));
            dx->push_back(w);
        }
        i += units;
    }
}

Offset EditBox::posAtPoint(POINT p, bool* upstream) const {
    const RECT r = textRect();
    const Offset row = p.y < r.top ? -1 : (p.y - r.top) / lineHeight_;
    return view_.positionAt(row, p.x - r.left, upstream);
}

void EditBox::paint(HDC dc, const RECT& dirty) {
    RECT client;
    GetClientRect(hwnd_, &client);
    const bool readOnly = isReadOnly();
    const bool enabled = IsWindowEnabled(hwnd_);
    const Colours colours = ColoursOf(hwnd_, dc, readOnly);
    FillRect(dc, &dirty, colours.brush);
    if (XpLookOn()) {
        HBRUSH ring = CreateSolidBrush(XpEditRing(enabled, readOnly));
        RECT r = client;
        for (int i = 0; i < line_; ++i, InflateRect(&r, -1, -1)) FrameRect(dc, &r, ring);
        DeleteObject(ring);
    }
    const RECT tr = textRect();
    IntersectClipRect(dc, line_, line_, client.right - line_, client.bottom - line_);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, OPAQUE);

    const bool showSelection = focused_ && model_.hasSelection();
    const Offset s0 = model_.selectionStart(), s1 = model_.selectionEnd();
    const Offset l0 = std::min(linkedFrom_, model_.size()), l1 = std::min(linkedTo_, model_.size());
    const COLORREF selBack = GetSysColor(COLOR_HIGHLIGHT), selText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF linkedBack = Mix(selBack, colours.back);

    std::u16string shown;
    std::vector<int> dx;
    std::vector<int> xs;
    int y = tr.top;
    for (Offset line = view_.firstLine(); y < tr.bottom && lines_.hasLine(line); ++line, y += lineHeight_) {
        if (y + lineHeight_ <= dirty.top || y >= dirty.bottom) continue;
        lineWidths(line, &shown, &dx);
        const Offset start = lines_.lineStart(line), end = lines_.lineEnd(line);
        xs.assign(1, tr.left);
        for (int w : dx) xs.push_back(xs.back() + w);
        const UINT n = static_cast<UINT>(shown.size());
        RECT lr{tr.left, y, tr.right, y + lineHeight_};
        SetTextColor(dc, colours.text);
        SetBkColor(dc, colours.back);
        ExtTextOutW(dc, tr.left, y, ETO_CLIPPED, &lr, Wide(shown), n, dx.data());
        // The linked highlight first, so that the selection draws over it; a highlighted line
        // break shows as a narrow block after the line.
        auto segment = [&](Offset a, Offset b, COLORREF back, COLORREF text) {
            const Offset from = std::max(a, start), to = std::min(b, end);
            if (to > from) {
                RECT r{xs[static_cast<std::size_t>(from - start)], y, xs[static_cast<std::size_t>(to - start)], y + lineHeight_};
                SetBkColor(dc, back);
                SetTextColor(dc, text);
                ExtTextOutW(dc, tr.left, y, ETO_CLIPPED | ETO_OPAQUE, &r, Wide(shown), n, dx.data());
            }
            if (a <= end && b > end && lines_.endsWithBreak(line)) {
                RECT r{xs.back(), y, xs.back() + spaceWidth_, y + lineHeight_};
                SetBkColor(dc, back);
                ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
            }
        };
        if (l1 > l0) segment(l0, l1, linkedBack, colours.text);
        if (showSelection) segment(s0, s1, selBack, selText);
    }
    SelectObject(dc, oldFont);
}

// ---- editing ----

void EditBox::moveCaret(Offset pos, bool extend, bool upstream) {
    model_.moveCaret(pos, extend, upstream);
    view_.forgetGoal();
    caretMoved();
}

void EditBox::move(CaretMove how, bool extend) {
    model_.move(how, extend);
    view_.forgetGoal();
    caretMoved();
}

void EditBox::caretMoved() {
    view_.followCaret();
    ensureLayout();
    InvalidateRect(hwnd_, nullptr, FALSE);
    selectionMoved();
}

void EditBox::moveVertically(Offset count, bool extend) {
    ensureLayout();
    view_.moveVertically(count, extend);
    caretMoved();
}

template <typename Command>
bool EditBox::edit(Command command) {
    if (isReadOnly()) return false;
    const EditChange change = command();
    if (change.isEmpty()) return false;
    view_.forgetGoal();
    view_.followCaret();
    changed(true);
    return true;
}

void EditBox::changed(bool byUser) {
    settleLater();
    // A highlight that belonged to the old text goes with it.
    linkedFrom_ = linkedTo_ = 0;
    ensureLayout();
    InvalidateRect(hwnd_, nullptr, FALSE);
    announceLater(kValueChanged);
    if (byUser) notify(EN_CHANGE);
    selectionMoved();
}

void EditBox::selectionMoved() {
    notify(kEnCaretMoved);
    announceLater(kSelectionMoved);
}

void EditBox::announceLater(unsigned what) {
    if (!unannounced_) PostMessageW(hwnd_, kAnnounceMessage, 0, 0);
    unannounced_ |= what;
}

// The caret's own moves are the system caret's to tell (SetCaretPos); the text and the
// selection are the box's.
void EditBox::announce() {
    const unsigned what = unannounced_;
    unannounced_ = 0;
    if (what & kValueChanged) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
    if (what & kSelectionMoved) NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

// The box's own object for its client area; the caret and the window frame are the system's.
LRESULT EditBox::accessibleObject(WPARAM wp) {
    // COM only once a reader asks: marshalling the object to the reader's process needs it.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)com;
    if (!accessible_) accessible_ = EditBoxAccessible::Create(this);
    return accessible_ ? LresultFromObject(__uuidof(IAccessible), wp, accessible_) : 0;
}

// Wrap points that an edit left open are put right in spare time, a slice at a time, so that
// the keystroke itself stays quick.
void EditBox::settleLater() {
    if (!lines_.isSettled()) SetTimer(hwnd_, kSettleTimer, USER_TIMER_MINIMUM, nullptr);
}

void EditBox::notify(WORD code) {
    if (HWND parent = GetParent(hwnd_)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), code), reinterpret_cast<LPARAM>(hwnd_));
    }
}

void EditBox::copy() {
    if (!model_.hasSelection()) return;
    // Windows programs take line breaks as "\r\n", which is what the box holds.
    const TextRef s = model_.selectedText();
    if (!OpenClipboardSoon(hwnd_)) return;
    EmptyClipboard();
    const SIZE_T bytes = (static_cast<SIZE_T>(s.size()) + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    // Only memory makes it fail: a request of the program's own, reported as such.
    if (!mem) ReportAllocFailure(static_cast<std::int64_t>(bytes));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    s.copyTo(reinterpret_cast<char16_t*>(p));
    p[s.size()] = 0;
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

void EditBox::cut() {
    if (isReadOnly() || !model_.hasSelection()) return;
    copy();
    edit([&] { return model_.deleteSelection(); });
}

void EditBox::paste() {
    if (isReadOnly() || !OpenClipboardSoon(hwnd_)) return;
    // The model copies straight from the clipboard's memory: a copy of our own first would
    // touch as many fresh pages again, which under Wine costs as much as the copy itself.
    EditChange change;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(mem))) {
            change = model_.paste(Units(p, wcsnlen(p, GlobalSize(mem) / sizeof(wchar_t))));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    // The parent hears of the edit once the clipboard is free again.
    edit([&] { return std::move(change); });
}

void EditBox::undo() { edit([&] { return model_.undo(); }); }
void EditBox::redo() { edit([&] { return model_.redo(); }); }

// ---- input ----

bool EditBox::key(WPARAM vk) {
    const EditBinding binding = FindEditBinding(ChordOf(vk), EditPlatform::Windows);
    // Enter breaks the line through its WM_CHAR, as the platform's box does, so that a
    // program's WM_CHAR of a carriage return breaks it too.
    if (binding.action == EditAction::None || binding.action == EditAction::InsertBreak) return false;
    const bool extend = binding.extend;
    if (const std::optional<CaretMove> how = CaretMoveOf(binding.action)) {
        move(*how, extend);
        return true;
    }
    switch (binding.action) {
    case EditAction::NextLine: moveVertically(1, extend); break;
    case EditAction::PreviousLine: moveVertically(-1, extend); break;
    case EditAction::NextPage:
    case EditAction::PreviousPage:
        ensureLayout();
        view_.turnPage(binding.action == EditAction::NextPage, extend);
        caretMoved();
        break;
    default: run(binding.action); break;
    }
    return true;
}

void EditBox::run(EditAction action) {
    if (IsModelEdit(action)) {
        edit([&] { return ApplyModelEdit(action, model_); });
        return;
    }
    switch (action) {
    case EditAction::Cut: cut(); break;
    case EditAction::Copy: copy(); break;
    case EditAction::Paste: paste(); break;
    case EditAction::SelectAll: select(0, model_.size()); break;
    default: break;
    }
}

void EditBox::character(wchar_t c) {
    if (c == L'\r') {
        edit([&] { return model_.insertBreak(); });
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
    if (IsTypable(s)) edit([&] { return model_.type(s); });
}

// An input method's result goes in as one undo step of its own, however many characters it
// holds and whatever was typed just before.
void EditBox::commitComposition() {
    HIMC imc = ImmGetContext(hwnd_);
    if (!imc) return;
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    std::wstring s(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
    if (bytes > 0) ImmGetCompositionStringW(imc, GCS_RESULTSTR, s.data(), bytes);
    ImmReleaseContext(hwnd_, imc);
    if (s.empty()) return;
    model_.endTypingStep();
    edit([&] { return model_.commitComposition(0, 0, Units(s.data(), s.size())); });
    model_.endTypingStep();
}

// The input method's composition window starts at the caret, in the box's font, and its candidate
// list goes beside the caret's line without covering it. A caret scrolled out of view during a
// composition keeps both windows at the nearest edge of the box rather than off the screen.
void EditBox::placeComposition() {
    if (!focused_) return;
    HIMC imc = ImmGetContext(hwnd_);
    if (!imc) return;
    POINT at;
    caretPoint(&at);
    const RECT r = textRect();
    at.x = std::clamp<LONG>(at.x, r.left, r.right);
    at.y = std::clamp<LONG>(at.y, r.top, std::max<LONG>(r.top, r.bottom - lineHeight_));
    COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = at;
    ImmSetCompositionWindow(imc, &composition);
    CANDIDATEFORM candidates{};
    candidates.dwIndex = 0;
    candidates.dwStyle = CFS_EXCLUDE;
    candidates.ptCurrentPos = at;
    candidates.rcArea = RECT{at.x, at.y, at.x + 1, at.y + lineHeight_};
    ImmSetCandidateWindow(imc, &candidates);
    LOGFONTW font{};
    if (GetObjectW(font_, sizeof font, &font)) ImmSetCompositionFontW(imc, &font);
    ImmReleaseContext(hwnd_, imc);
}

// A box that takes no text takes no composition either: without an input context the input
// method stays closed there and its keys arrive as plain keys.
void EditBox::fitInputMethod() {
    ImmAssociateContextEx(hwnd_, nullptr, isReadOnly() ? 0 : IACE_DEFAULT);
}

void EditBox::contextMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: at the caret.
        GetCaretPos(&screen);
        screen.y += lineHeight_;
        ClientToScreen(hwnd_, &screen);
    }
    const EditContext context{.editable = !isReadOnly(),
                              .clipboardHasText = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE};
    auto enabled = [&](EditAction action) { return IsEditActionAvailable(action, model_, context); };
    const MenuLanguage language = MenuLanguageOf(UserUiLocale());
    HMENU menu = CreatePopupMenu();
    for (const EditAction action : kEditMenu) {
        if (action == EditAction::None) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::u16string text = EditMenuText(action, language, EditPlatform::Windows);
        AppendMenuW(menu, MF_STRING | (enabled(action) ? MF_ENABLED : MF_GRAYED), static_cast<UINT>(action), Wide(text));
    }
    // The choice's commands follow the edit actions' numbers.
    constexpr UINT kChoiceFirst = 0x1000;
    const std::shared_ptr<const ChoiceMenu> choice = choice_;
    if (choice) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendChoiceSubmenu(menu, *choice, kChoiceFirst);
    }
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
    DestroyMenu(menu);
    if (choice && RunChoice(*choice, chosen, kChoiceFirst)) {
        return;
    } else if (chosen == static_cast<UINT>(EditAction::Delete)) {
        edit([&] { return model_.deleteSelection(); });
    } else if (chosen != 0) {
        run(static_cast<EditAction>(chosen));
    }
}

// ---- messages ----

LRESULT EditBox::handle(UINT msg, WPARAM wp, LPARAM lp) {
    // Each kind of message has its handler; a message none answers goes to the system.
    using Handler = std::optional<LRESULT> (EditBox::*)(UINT, WPARAM, LPARAM);
    static constexpr Handler kHandlers[] = {&EditBox::keyMessage, &EditBox::mouseMessage, &EditBox::imeMessage,
                                            &EditBox::focusMessage, &EditBox::paintMessage, &EditBox::textMessage,
                                            &EditBox::windowMessage};
    for (Handler handler : kHandlers)
        if (const std::optional<LRESULT> result = (this->*handler)(msg, wp, lp)) return *result;
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// Keys: the shared table's commands, and typed characters.
std::optional<LRESULT> EditBox::keyMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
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

// The mouse: placing the caret, selecting by dragging and by words, the menu and the wheel.
std::optional<LRESULT> EditBox::mouseMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        bool upstream = false;
        const Offset pos = posAtPoint(p, &upstream);
        moveCaret(pos, wp & MK_SHIFT, upstream);
        dragging_ = true;
        dragPoint_ = p;
        SetCapture(hwnd_);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!dragging_ || !(wp & MK_LBUTTON)) return 0;
        dragPoint_ = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        const RECT r = textRect();
        if (dragPoint_.y < r.top || dragPoint_.y >= r.bottom) {
            SetTimer(hwnd_, kDragTimer, kDragScrollMs, nullptr);
        } else {
            KillTimer(hwnd_, kDragTimer);
        }
        POINT inside = dragPoint_;
        inside.y = std::clamp<LONG>(inside.y, r.top, std::max<LONG>(r.top, static_cast<LONG>(r.top + view_.linesInView() * lineHeight_ - 1)));
        bool upstream = false;
        const Offset pos = posAtPoint(inside, &upstream);
        model_.moveCaret(pos, true, upstream);
        view_.forgetGoal();
        view_.followCaret();
        ensureLayout();
        InvalidateRect(hwnd_, nullptr, FALSE);
        selectionMoved();
        return 0;
    }
    case WM_LBUTTONUP:
        if (dragging_) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        KillTimer(hwnd_, kDragTimer);
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        bool upstream = false;
        const Offset pos = posAtPoint(p, &upstream);
        Offset start, end;
        model_.wordAt(pos, &start, &end);
        select(start, end);
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        if (!model_.hasSelection()) {
            // The menu acts where the user clicked.
            bool upstream = false;
            moveCaret(posAtPoint(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &upstream), false, upstream);
        }
        return 0;
    case WM_CONTEXTMENU:
        contextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_MOUSEWHEEL: {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
        const int steps = wheelRest_ / WHEEL_DELTA;
        wheelRest_ %= WHEEL_DELTA;
        if (steps != 0) {
            const Offset per = lines == WHEEL_PAGESCROLL ? view_.linesInView() : static_cast<Offset>(lines);
            setFirstLine(view_.firstLine() - steps * per);
        }
        return 0;
    }
    }
    return std::nullopt;
}

// The input method: composing is typing, its result goes in as typed text.
std::optional<LRESULT> EditBox::imeMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_IME_CHAR:
        character(static_cast<wchar_t>(wp));
        return 0;
    case WM_IME_STARTCOMPOSITION:
        if (isReadOnly()) return 0;
        // Composing is typing: the caret's line comes into view first.
        view_.followCaret();
        ensureLayout();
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
        focused_ = true;
        CreateCaret(hwnd_, nullptr, caretWidth_, lineHeight_);
        ensureLayout();
        ShowCaret(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // The selection shows only while the box has the focus.
        focused_ = false;
        DestroyCaret();
        InvalidateRect(hwnd_, nullptr, FALSE);
        notify(EN_KILLFOCUS);
        return 0;
    }
    return std::nullopt;
}

// Drawing: the text off screen, then the frame with the look's border.
std::optional<LRESULT> EditBox::paintMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        // Drawn off screen first, so a line never flickers through its background.
        const LONG width = std::max<LONG>(1, client.right), height = std::max<LONG>(1, client.bottom);
        HDC mem = CreateCompatibleDC(dc);
        SetLastError(0);
        HBITMAP bitmap = mem ? CreateCompatibleBitmap(dc, width, height) : nullptr;
        if (!bitmap) {
            // Memory that runs out is reported; any other failure leaves the box drawn straight
            // onto the screen, flicker and all.
            if (LastErrorIsMemoryShortage()) ReportAllocFailure(BitmapBytes(dc, width, height));
            if (mem) DeleteDC(mem);
            paint(dc, ps.rcPaint);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        HGDIOBJ old = SelectObject(mem, bitmap);
        paint(mem, ps.rcPaint);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_NCCALCSIZE:
        // The thin edge is as thick as the look's lines, which the system's edge is not at
        // every DPI.
        if (GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_STATICEDGE) {
            RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
            InflateRect(r, -line_, -line_);
            return 0;
        }
        break;
    case WM_NCPAINT: {
        const LRESULT r = DefWindowProcW(hwnd_, msg, wp, lp);
        if (XpLookOn()) DrawXpEditBorder(hwnd_);
        return r;
    }
    }
    return std::nullopt;
}

// The platform's EDIT messages that programs and tools send.
std::optional<LRESULT> EditBox::textMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::min<Offset>(model_.size(), INT_MAX));
    case WM_GETTEXT: {
        if (wp == 0) return 0;
        const std::size_t n = std::min<std::size_t>(wp - 1, static_cast<std::size_t>(model_.size()));
        auto* out = reinterpret_cast<wchar_t*>(lp);
        model_.text().substr(0, static_cast<Offset>(n)).copyTo(reinterpret_cast<char16_t*>(out));
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT: {
        const auto* s = reinterpret_cast<const wchar_t*>(lp);
        setText(BoxText(s ? std::u16string(Units(s, wcslen(s))) : std::u16string()));
        return TRUE;
    }
    case EM_GETSEL: {
        const auto s0 = static_cast<DWORD>(model_.selectionStart()), s1 = static_cast<DWORD>(model_.selectionEnd());
        if (wp) *reinterpret_cast<DWORD*>(wp) = s0;
        if (lp) *reinterpret_cast<DWORD*>(lp) = s1;
        return MAKELRESULT(std::min<DWORD>(s0, 0xFFFF), std::min<DWORD>(s1, 0xFFFF));
    }
    case EM_SETSEL: {
        const auto start = static_cast<long long>(static_cast<int>(wp)), end = static_cast<long long>(static_cast<int>(lp));
        if (start < 0) {
            select(model_.caret(), model_.caret());
        } else {
            select(start, end < 0 ? model_.size() : end);
        }
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* s = reinterpret_cast<const wchar_t*>(lp);
        const std::u16string_view with = s ? Units(s, wcslen(s)) : std::u16string_view();
        const EditChange change = model_.replaceSelection(with, EditKind::Other);
        if (!change.isEmpty()) {
            view_.followCaret();
            changed(false);
        }
        return 0;
    }
    case EM_SCROLLCARET:
        view_.followCaret();
        ensureLayout();
        return TRUE;
    case EM_SETREADONLY: {
        const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
        SetWindowLongW(hwnd_, GWL_STYLE, wp ? style | ES_READONLY : style & ~ES_READONLY);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
        return TRUE;
    }
    case EM_LIMITTEXT: return 0;  // no limit of its own
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lines_.lineCount());
    // Lines as the box shows them, wrapped, for screen readers that read an edit by the line
    // and the character at the caret. -1 stands for the caret or the selection.
    case EM_LINEFROMCHAR: {
        const int pos = static_cast<int>(wp);
        if (pos >= 0) return static_cast<LRESULT>(lines_.lineAt(std::min<Offset>(pos, model_.size())));
        return static_cast<LRESULT>(model_.hasSelection() ? lines_.lineAt(model_.selectionStart()) : model_.caretLine());
    }
    case EM_LINEINDEX: {
        const Offset line = static_cast<int>(wp) < 0 ? model_.caretLine() : static_cast<Offset>(static_cast<int>(wp));
        return lines_.hasLine(line) ? static_cast<LRESULT>(lines_.lineStart(line)) : -1;
    }
    case EM_LINELENGTH: {
        if (static_cast<int>(wp) < 0) {
            // What the selection leaves of the lines it touches.
            const Offset s0 = model_.selectionStart(), s1 = model_.selectionEnd();
            return static_cast<LRESULT>(s0 - lines_.lineStart(lines_.lineAt(s0)) + lines_.lineEnd(lines_.lineAt(s1)) - s1);
        }
        const Offset line = lines_.lineAt(std::min<Offset>(static_cast<int>(wp), model_.size()));
        return static_cast<LRESULT>(lines_.lineEnd(line) - lines_.lineStart(line));
    }
    case EM_GETLINE: {
        // The buffer's first word gives its size in characters; no terminating zero.
        const Offset line = static_cast<int>(wp);
        auto* out = reinterpret_cast<wchar_t*>(lp);
        if (!out || !lines_.hasLine(line)) return 0;
        const Offset start = lines_.lineStart(line);
        const Offset n = std::min<Offset>(*reinterpret_cast<const WORD*>(out), lines_.lineEnd(line) - start);
        model_.text().substr(start, n).copyTo(reinterpret_cast<char16_t*>(out));
        return static_cast<LRESULT>(n);
    }
    case EM_POSFROMCHAR: {
        // As the platform's edit: -1 from the end of the text on.
        const Offset pos = static_cast<int>(wp);
        if (pos < 0 || pos >= model_.size()) return -1;
        const Offset line = lines_.lineAt(pos);
        const RECT r = textRect();
        const int x = r.left + static_cast<int>(geometry_.xOf(line, pos));
        const int y = static_cast<int>(r.top + (line - view_.firstLine()) * lineHeight_);
        return MAKELRESULT(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
    }
    case EM_CHARFROMPOS: {
        bool upstream = false;
        const Offset pos = posAtPoint(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, &upstream);
        const Offset line = lines_.lineAt(pos, upstream);
        return MAKELRESULT(std::min<Offset>(pos, 0xFFFF), std::min<Offset>(line, 0xFFFF));
    }
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(view_.firstLine());
    case EM_CANUNDO: return model_.canUndo();
    case EM_EMPTYUNDOBUFFER: model_.forgetHistory(); return 0;
    case EM_UNDO:
    case WM_UNDO: undo(); return TRUE;
    case WM_COPY: copy(); return 0;
    case WM_CUT: cut(); return 0;
    case WM_PASTE: paste(); return 0;
    case WM_CLEAR: edit([&] { return model_.deleteSelection(); }); return 0;
    }
    return std::nullopt;
}

// Its life as a window: creation, font and size, timers, and what screen readers ask.
std::optional<LRESULT> EditBox::windowMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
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
        ensureLayout();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_STYLECHANGED:
        if (wp == static_cast<WPARAM>(GWL_STYLE)) fitInputMethod();
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        return 0;
    case WM_ENABLE:
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        return 0;
    case WM_TIMER:
        if (wp == kSettleTimer) {
            lines_.settle(20000);
            if (lines_.isSettled()) KillTimer(hwnd_, kSettleTimer);
        } else if (wp == kDragTimer) {
            // Past the top or bottom edge the view keeps scrolling while the button is held.
            const RECT r = textRect();
            setFirstLine(view_.firstLine() + (dragPoint_.y < r.top ? -1 : 1));
            POINT inside{dragPoint_.x, dragPoint_.y < r.top ? r.top : static_cast<LONG>(r.top + (view_.linesInView() - 1) * lineHeight_)};
            bool upstream = false;
            const Offset pos = posAtPoint(inside, &upstream);
            model_.moveCaret(pos, true, upstream);
            InvalidateRect(hwnd_, nullptr, FALSE);
            placeCaret();
            selectionMoved();
        }
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lp) == OBJID_CLIENT) return accessibleObject(wp);
        break;
    case kAnnounceMessage:
        announce();
        return 0;
    }
    return std::nullopt;
}

}  // namespace marvek

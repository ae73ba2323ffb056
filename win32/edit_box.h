// EditBox: the multi-line edit box of the main window, a window class of its own that draws the
// shared editing model with GDI.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/box_commands.h"
#include "editing/choice_menu.h"
#include "editing/edit_controller.h"
#include "win32/box_clipboard.h"
#include "win32/gdi_measure.h"

namespace marvek {

inline constexpr wchar_t kEditBoxClass[] = L"MarvekEditBox";
// Sent to the parent in WM_COMMAND, beside EN_CHANGE (an edit by the user) and EN_SETFOCUS /
// EN_KILLFOCUS: the caret or the selection moved.
inline constexpr WORD kEnCaretMoved = 0x0A00;

// A word-wrapping box without scroll bars for texts of many megabytes: the text lives in the
// model, wrapped from cached widths, and only the lines in view are drawn. Takes the styles of
// the platform's EDIT that this window uses (ES_MULTILINE, ES_READONLY, ES_WANTRETURN; the
// selection shows only while focused) and answers the EDIT messages a program or a tool sends
// (WM_SETTEXT, WM_GETTEXT, EM_SETSEL, EM_GETSEL, EM_REPLACESEL, EM_SETREADONLY, EM_UNDO, WM_COPY,
// WM_CUT, WM_PASTE, WM_CLEAR, and the line messages screen readers use). Colours come from the
// parent's answer to WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC when read-only, as for the
// platform's own box. Screen readers get an accessible object for it (EditBoxAccessible).
//
// What it does is the shared EditController's; the box translates messages into its calls,
// draws the lines its view lists and does for it what only Win32 can (EditHost).
class EditBoxAccessible;

class EditBox : private EditHost, private CommandBox {
public:
    static void Register(HINSTANCE instance);
    // The box behind a window of kEditBoxClass, or nullptr.
    static EditBox* Of(HWND hwnd);

    HWND hwnd() const { return hwnd_; }
    const EditBoxModel& model() const { return ctl_.model(); }
    TextRef text() const { return model().text(); }

    // Replaces the content: caret at the start, view at the top, not undoable.
    BoxText setText(BoxText text);
    // How its lines wrap: the rule for what it holds.
    void setWrapRule(std::shared_ptr<const WrapRule> rule) { ctl_.setWrapRule(std::move(rule)); }
    // Adds at the end: caret after it, view following, not undoable. An empty box takes the
    // text over without a copy.
    void appendText(BoxText text);
    // Selects from `anchor` to `caret`, brought into view.
    void select(Offset anchor, Offset caret);
    // A quieter highlight under the text for what belongs to a selection in another box:
    // [from, to), empty for none. The box's own selection draws over it.
    void setLinkedRange(Offset from, Offset to);
    Offset linkedStart() const { return ctl_.linkedStart(); }
    Offset linkedEnd() const { return ctl_.linkedEnd(); }
    bool isReadOnly() const;

    // What a screen reader calls the box and says it is for.
    void setAccessibleText(std::u16string name, std::u16string description);
    std::u16string_view accessibleName() const { return accessibleName_; }
    std::u16string_view accessibleDescription() const { return accessibleDescription_; }
    // Replaces the whole text as the user's own edit, one step for undo; nothing in a
    // read-only box.
    void replaceAllAsUser(std::u16string_view text);

    int firstVisibleLine() const { return static_cast<int>(ctl_.topLine()); }

    // A choice offered as a submenu at the end of the context menu; null for none.
    void setChoiceMenu(std::shared_ptr<const ChoiceMenu> choice) { choices_ = {std::move(choice)}; }
    // Submenus at the menu's end, in this order.
    void setChoiceMenus(std::vector<std::shared_ptr<const ChoiceMenu>> choices) { choices_ = std::move(choices); }
    // Commands offered after the edit items; null for none.
    void setCommands(std::shared_ptr<const BoxCommands> commands) { commands_ = std::move(commands); }

private:
    explicit EditBox(HWND hwnd) : hwnd_(hwnd), clipboard_(hwnd), ctl_(*this, clipboard_) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    // The messages of one kind each: the answer, or none for the system's handling.
    std::optional<LRESULT> keyMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> mouseMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> imeMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> focusMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> paintMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> textMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> lineMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> windowMessage(UINT msg, WPARAM wp, LPARAM lp);

    // What the controller asks of the box.
    void fitView() override;
    void redraw() override { InvalidateRect(hwnd_, nullptr, FALSE); }
    void callWhenLoopIsBack() override;
    void settleInSpareTime() override;
    void dragScrolling(bool on) override;
    void placeCaret() override;
    void notifyTextChanged(const EditChange& change, bool byUser) override;
    void notifySelectionChanged() override;
    void announce(bool textChanged, bool selectionMoved) override;

    // The room for text: the client area less the look's ring and a margin.
    RECT textRect() const;
    void setFont(HFONT font);
    // The caret's top-left corner in client coordinates; false when its line is out of view.
    bool caretPoint(POINT* at) const;
    // A client point in the room for text.
    POINT inText(LPARAM lp) const;

    void paint(HDC dc, const RECT& dirty);
    // Widths of the line's code units, the second unit of a pair 0, as drawing spaces them.
    void lineWidths(Offset line, std::u16string* shown, std::vector<int>* dx) const;

    LRESULT accessibleObject(WPARAM wp);
    void notify(WORD code);
    bool key(WPARAM vk);
    void character(wchar_t c);
    void commitComposition();
    void placeComposition();
    void fitInputMethod();
    void contextMenu(POINT screen);

    // What the box lends its commands.
    void offerAscii(std::string text) override { clipboard_.offerAscii(text); }
    void readClipboard(const std::function<void(std::u16string_view)>& take) override;
    void replaceSelection(TextRef with) override;

    HWND hwnd_;
    BoxClipboard clipboard_;
    EditController ctl_;
    const EditBoxLines& lines() const { return ctl_.lines(); }
    HFONT font_ = nullptr;
    std::shared_ptr<GdiMeasure> measure_;
    std::shared_ptr<const CharWidths> widths_;
    int spaceWidth_ = 2;
    // At the window's DPI: the look's line, the margins inside it, the caret's width.
    int line_ = 1;
    int marginX_ = 2;
    int marginTop_ = 1;
    int caretWidth_ = 1;

    int wheelRest_ = 0;
    wchar_t highSurrogate_ = 0;
    bool sysKeyTaken_ = false;  // the last WM_SYSKEYDOWN was a key of the table
    bool loopCalled_ = false;   // a call of loopIsBack is posted

    std::shared_ptr<const ChoiceMenu> choice_;
    std::shared_ptr<const BoxCommands> commands_;
    std::vector<std::shared_ptr<const ChoiceMenu>> choices_;

    std::u16string accessibleName_, accessibleDescription_;
    EditBoxAccessible* accessible_ = nullptr;  // made when a reader first asks
};

}  // namespace marvek

// EditBox: the multi-line edit box of the main window, a window class of its own that draws the
// shared editing model with GDI.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editing/choice_menu.h"
#include "editing/edit_box_model.h"
#include "editing/edit_view.h"
#include "editing/edit_keys.h"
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
class EditBoxAccessible;

class EditBox {
public:
    static void Register(HINSTANCE instance);
    // The box behind a window of kEditBoxClass, or nullptr.
    static EditBox* Of(HWND hwnd);

    HWND hwnd() const { return hwnd_; }
    const EditBoxModel& model() const { return model_; }
    TextRef text() const { return model_.text(); }

    // Replaces the content: caret at the start, view at the top, not undoable.
    void setText(BoxText text);
    // Adds at the end: caret after it, view following, not undoable. An empty box takes the
    // text over without a copy.
    void appendText(BoxText text);
    // Selects from `anchor` to `caret`, brought into view.
    void select(Offset anchor, Offset caret);
    // A quieter highlight under the text for what belongs to a selection in another box:
    // [from, to), empty for none. The box's own selection draws over it.
    void setLinkedRange(Offset from, Offset to);
    Offset linkedStart() const { return linkedFrom_; }
    Offset linkedEnd() const { return linkedTo_; }
    bool isReadOnly() const;

    // What a screen reader calls the box and says it is for.
    void setAccessibleText(std::u16string name, std::u16string description);
    std::u16string_view accessibleName() const { return accessibleName_; }
    std::u16string_view accessibleDescription() const { return accessibleDescription_; }
    // Replaces the whole text as the user's own edit, one step for undo; nothing in a
    // read-only box.
    void replaceAllAsUser(std::u16string_view text);

    int firstVisibleLine() const { return static_cast<int>(view_.firstLine()); }

    // A choice offered as a submenu at the end of the context menu; null for none.
    void setChoiceMenu(std::shared_ptr<const ChoiceMenu> choice) { choice_ = std::move(choice); }

private:
    explicit EditBox(HWND hwnd) : hwnd_(hwnd) {}
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    // The messages of one kind each: the answer, or none for the system's handling.
    std::optional<LRESULT> keyMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> mouseMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> imeMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> focusMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> paintMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> textMessage(UINT msg, WPARAM wp, LPARAM lp);
    std::optional<LRESULT> windowMessage(UINT msg, WPARAM wp, LPARAM lp);

    // The room for text: the client area less the look's ring and a margin.
    RECT textRect() const;
    void setFont(HFONT font);
    // Wraps at the width of the room for text and tells the view how many lines fit in it.
    void fitView();
    void setFirstLine(Offset line);
    // Brings the caret's line into view if it is to follow, and puts the system caret there.
    void ensureLayout();
    // The caret's top-left corner in client coordinates; false when its line is out of view.
    bool caretPoint(POINT* at) const;
    void placeCaret();

    void paint(HDC dc, const RECT& dirty);
    // Widths of the line's code units, the second unit of a pair 0, as drawing spaces them.
    void lineWidths(Offset line, std::u16string* shown, std::vector<int>* dx) const;
    Offset posAtPoint(POINT p, bool* upstream) const;

    void moveCaret(Offset pos, bool extend, bool upstream = false);
    void move(CaretMove how, bool extend);
    void moveVertically(Offset lines, bool extend);
    void caretMoved();
    template <typename Command>
    bool edit(Command command);
    void changed(bool byUser);
    // The caret or the selection moved: the parent hears it at once, screen readers soon.
    void selectionMoved();
    // Screen readers hear of changes once the message loop is back, one event of each kind
    // however many edits a handler made: a listing appended piece by piece is one change.
    void announceLater(unsigned what);
    void announce();
    LRESULT accessibleObject(WPARAM wp);
    void settleLater();
    void notify(WORD code);

    bool key(WPARAM vk);
    void character(wchar_t c);
    // An action of the shared key and menu table that is not a caret move.
    void run(EditAction action);
    void commitComposition();
    void placeComposition();
    void fitInputMethod();
    void contextMenu(POINT screen);

    void copy();
    void cut();
    void paste();
    void undo();
    void redo();

    HWND hwnd_;
    EditBoxModel model_;
    EditBoxLines& lines_ = model_.lines();
    MeasuredLines geometry_{model_, nullptr};  // drawn as GDI spaces the characters
    EditView view_{model_, geometry_};
    HFONT font_ = nullptr;
    std::shared_ptr<GdiMeasure> measure_;
    std::shared_ptr<const CharWidths> widths_;
    int lineHeight_ = 1;
    int spaceWidth_ = 2;
    // At the window's DPI: the look's line, the margins inside it, the caret's width.
    int line_ = 1;
    int marginX_ = 2;
    int marginTop_ = 1;
    int caretWidth_ = 1;

    bool focused_ = false;
    bool dragging_ = false;
    POINT dragPoint_{};
    int wheelRest_ = 0;
    wchar_t highSurrogate_ = 0;
    bool sysKeyTaken_ = false;  // the last WM_SYSKEYDOWN was a key of the table

    Offset linkedFrom_ = 0, linkedTo_ = 0;
    std::shared_ptr<const ChoiceMenu> choice_;

    std::u16string accessibleName_, accessibleDescription_;
    EditBoxAccessible* accessible_ = nullptr;  // made when a reader first asks
    unsigned unannounced_ = 0;
};

}  // namespace marvek

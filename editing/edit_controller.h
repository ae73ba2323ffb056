// EditController: what an edit box does, for every front end. It owns the model and the view
// and runs each flow once: the user's edits and caret moves, the program's setText and
// appendText, the mouse's selection rules, the input method's composition, and the
// notifications that follow. A front end translates its events into these calls, draws the
// lines the view lists, and does the few things only it can behind EditHost and
// ClipboardAccess.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "editing/edit_actions.h"
#include "editing/edit_box_model.h"
#include "editing/edit_view.h"

namespace marvek {

// What the box's window does for the controller.
class EditHost {
public:
    virtual ~EditHost() = default;
    // Tells the controller the room for text as the window's size gives it now (setTextArea).
    virtual void fitView() = 0;
    // The text is to be drawn again.
    virtual void redraw() = 0;
    // Calls EditController::loopIsBack() once the event loop is back; asked once however
    // often it is asked before then.
    virtual void callWhenLoopIsBack() = 0;
    // Calls EditController::settleSome() in spare time until it says the lines are settled.
    virtual void settleInSpareTime() = 0;
    // Calls EditController::dragTick() every so often while on: a drag past the top or bottom
    // edge keeps scrolling.
    virtual void dragScrolling(bool on) = 0;
    // The user acted: the caret shows at once and blinks anew.
    virtual void restartBlink() {}
    // The view settled: a caret or an input method's window of the system's goes where the
    // caret now stands.
    virtual void placeCaret() {}

    // Notifications, at once: the text changed (by the user, or by the program's setText,
    // appendText or replaceSelection), the caret or the selection moved, the linked range changed.
    virtual void notifyTextChanged(const EditChange& change, bool byUser) = 0;
    virtual void notifySelectionChanged() = 0;
    virtual void notifyLinkedRange() {}
    // Once the loop is back, for screen readers: what changed since, however many edits a
    // handler made.
    virtual void announce([[maybe_unused]] bool textChanged, [[maybe_unused]] bool selectionMoved) {}
};

// The desktop's clipboard, and on X the primary selection (none elsewhere).
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual bool hasText() const = 0;
    // Hands the clipboard's text to `take` while it is open, if it holds any.
    virtual void readText(const std::function<void(std::u16string_view)>& take) = 0;
    // Puts [from, to) of the model's text on the clipboard.
    virtual void offerText(const EditBoxModel& model, Offset from, Offset to) = 0;

    virtual bool hasPrimary() const { return false; }
    virtual std::u16string primaryText() const { return {}; }
    // The selection, offered as the primary selection as soon as it is made.
    virtual void offerPrimary([[maybe_unused]] const EditBoxModel& model, [[maybe_unused]] Offset from,
                              [[maybe_unused]] Offset to) {}
    // Before the model's text changes: offers that read it take their own copy.
    virtual void keepOffers() {}
};

class EditController {
public:
    EditController(EditHost& host, ClipboardAccess& clipboard);
    EditController(const EditController&) = delete;
    EditController& operator=(const EditController&) = delete;

    const EditBoxModel& model() const { return model_; }
    const EditBoxLines& lines() const { return model_.lines(); }
    const EditView& view() const { return view_; }

    // ---- measure and room ----
    // Characters stand where `geometry` says; null for where the widths put them.
    void useGeometry(const LineGeometry* geometry) { geometry_.set(geometry ? geometry : &measured_); }
    const LineGeometry& geometry() const { return geometry_; }
    // How the lines wrap: the rule for what the box holds. The text at the top of the view
    // stays there.
    void setWrapRule(std::shared_ptr<const WrapRule> rule);
    // A new font: its widths and line height. The text at the top of the view stays there.
    void setWidths(std::shared_ptr<const CharWidths> widths, int lineHeight);
    int lineHeight() const { return lineHeight_; }
    // The room for text: wraps at `width`, shows the whole lines that fit in `height`. The
    // text at the top of the view stays there.
    void setTextArea(double width, int height);

    // ---- the view; points are in the room for text, from its top-left corner ----
    // Fits the room and settles the view: the caret scrolled into view if it is to follow.
    void ensureLayout();
    // The same while drawing: whether the first line moved, with no new request to draw.
    bool settleView();
    // The first line as the next drawing shows it; changes nothing.
    Offset topLine() const { return view_.topLine(); }
    bool isCaretInView() const;
    void scrollTo(Offset line);
    void scrollBy(Offset lines);
    // Brings the caret into view now.
    void showCaret();
    Offset positionAt(double x, int y, bool* upstream) const;
    // Where a position stands: x across its line, y of the line's top; false when the line is
    // out of view.
    bool pointOf(Offset pos, bool upstream, double* x, int* y) const;
    bool caretPoint(double* x, int* y) const { return pointOf(model_.caret(), model_.isUpstream(), x, y); }

    // ---- drawing a line ----
    // The units drawn for a line: its text, with pictures for control characters and broken
    // surrogates; a pair stays a pair.
    std::u16string shownLine(Offset line) const;
    // A highlighted part of a line, as offsets from the line's start; `lineBreak` when the
    // line's break is highlighted too, drawn as a narrow block after the line.
    struct Highlight {
        bool selected;  // the selection; else the linked range
        Offset from, to;
        bool lineBreak;
    };
    // In the order to draw them: the linked range, then the selection over it. The number of
    // highlights put in `out`.
    int highlightsOf(Offset line, Highlight out[2]) const;

    // ---- the program's side: these work in a read-only box too ----
    // Caret at the start, view at the top, not undoable.
    // Gives back the text it replaces.
    BoxText setText(BoxText text);
    // Caret after it, view following, not undoable; an empty box takes a buffer over.
    void appendText(std::u16string_view text);
    void appendText(BoxText&& text);
    void select(Offset anchor, Offset caret);
    // Replaces the selection, or inserts at the caret, undoably, as the platform's
    // EM_REPLACESEL does.
    void replaceSelection(std::u16string_view with);
    void forgetHistory() { model_.forgetHistory(); }
    // A quieter highlight under the text: [from, to), clamped, empty for none; `name` names
    // the box it belongs to. Brought into view when set; an edit of the text ends it.
    void setLinkedRange(Offset from, Offset to, std::u16string name = {});
    Offset linkedStart() const { return linkedFrom_; }
    Offset linkedEnd() const { return linkedTo_; }
    const std::u16string& linkedName() const { return linkedName_; }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool isFocused() const { return focused_; }
    void focusIn();
    // A popup of the box's own keeps the focus as far as the box shows it.
    void focusOut();
    // The selection shows only while the box has the focus, as the platform's boxes do.
    bool showsSelection() const { return focused_ && model_.hasSelection(); }

    // ---- the user's side: nothing edits a read-only box ----
    bool isAvailable(EditAction action) const;
    // An action of the key and menu tables; `extend` keeps the anchor of a movement.
    void run(EditAction action, bool extend = false);
    // Typed text; control characters type nothing.
    void type(std::u16string_view s);
    // Replaces [pos, pos + length) as one step.
    void replace(Offset pos, Offset length, TextRef with);
    // Replaces the whole text as one step, its breaks made "\r\n" as a paste's are.
    void replaceAll(std::u16string_view text);
    void copy();
    void cut();
    void paste();

    // The mouse. A press places the caret (or extends the selection) and starts a drag; a
    // double click selects a word and drags by it; the middle button pastes the primary
    // selection where it is pressed; the right button moves the caret there unless there is a
    // selection, which the context menu then acts on.
    void press(double x, int y, bool extend);
    void doubleClick(double x, int y);
    void dragTo(double x, int y);
    void dragTick();
    void release();
    bool isDragging() const { return dragging_; }
    void middleClick(double x, int y);
    void rightClick(double x, int y);
    void wheel(Offset lines) { scrollBy(-lines); }
    // Text dropped from another program goes where it is dropped, one step as a paste.
    bool takesDrop(bool hasText) const { return !readOnly_ && hasText; }
    bool drop(double x, int y, std::u16string_view text);

    // The input method: its result is one step of its own, whatever was typed before;
    // `from` and `length` are what it replaces relative to the caret.
    void commitComposition(Offset from, Offset length, std::u16string_view s);
    // What it composes, shown at the caret; composing replaces the selection as typing would.
    void setPreedit(std::u16string text);
    void setPreeditCursor(int cursor, bool visible);
    const std::u16string& preedit() const { return preedit_; }
    int preeditCursor() const { return preeditCursor_; }
    bool isPreeditCursorVisible() const { return preeditCursorVisible_; }

    // ---- what the host calls back ----
    void loopIsBack();
    // Settles a slice of the lines; whether all are settled.
    bool settleSome();

private:
    // The geometry in use, which the view keeps a reference to.
    class GeometryRef : public LineGeometry {
    public:
        explicit GeometryRef(const LineGeometry* g) : g_(g) {}
        void set(const LineGeometry* g) { g_ = g; }
        double xOf(Offset line, Offset pos) const override { return g_->xOf(line, pos); }
        Offset offsetAtX(Offset line, double x) const override { return g_->offsetAtX(line, x); }

    private:
        const LineGeometry* g_;
    };

    enum Pending : unsigned { kLayout = 1, kTextChanged = 2, kSelectionMoved = 4 };
    void later(unsigned what);
    void moveCaret(Offset pos, bool extend, bool upstream = false);
    // After the caret or the anchor moved, or may have: followed, shown and announced.
    void caretMoved(bool moved);
    void notifyCaret();
    // Runs one of the model's edits on the user's behalf; nothing in a read-only box.
    template <typename Command>
    void edit(Command command);
    void finishEdit(const EditChange& change);
    // The one place that shows and announces a change of the text.
    void changed(const EditChange& change, bool byUser);
    template <typename Appended>
    void appendWith(Appended&& text);
    // Keeps the text at the top of the view there while `rewrap` changes the wrap points.
    template <typename Rewrap>
    void keepTop(Rewrap rewrap);
    // The room's point inside its lines, for a drag that went past an edge.
    int insideY(int y) const;

    EditHost& host_;
    ClipboardAccess& clipboard_;
    EditBoxModel model_;
    MeasuredLines measured_{model_, nullptr};
    GeometryRef geometry_{&measured_};
    EditView view_{model_, geometry_};
    int lineHeight_ = 1;
    int areaHeight_ = 1;

    bool readOnly_ = false;
    bool focused_ = false;
    bool dragging_ = false;
    double dragX_ = 0;
    int dragY_ = 0;
    unsigned pending_ = 0;

    Offset linkedFrom_ = 0, linkedTo_ = 0;
    std::u16string linkedName_;

    std::u16string preedit_;
    int preeditCursor_ = 0;
    bool preeditCursorVisible_ = true;
};

}  // namespace marvek

#include "editing/edit_controller.h"

#include <algorithm>
#include <utility>

#include "editing/control_pictures.h"

namespace marvek {

EditController::EditController(EditHost& host, ClipboardAccess& clipboard) : host_(host), clipboard_(clipboard) {}

// ---- measure and room ----

template <typename Rewrap>
void EditController::keepTop(Rewrap rewrap) {
    EditBoxLines& lines = model_.lines();
    // The text at the top of the view, a pending follow of the caret included: the view has
    // not moved, its lines have.
    const Offset top = lines.isWrapped() ? lines.lineStart(view_.topLine()) : -1;
    rewrap(lines);
    if (top >= 0) view_.showAtTop(lines.lineAt(top));
    host_.redraw();
}

void EditController::setWrapRule(std::shared_ptr<const WrapRule> rule) {
    keepTop([&](EditBoxLines& lines) { lines.setWrapRule(std::move(rule)); });
}

void EditController::setWidths(std::shared_ptr<const CharWidths> widths, int lineHeight) {
    lineHeight_ = std::max(1, lineHeight);
    measured_.setWidths(widths);
    keepTop([&](EditBoxLines& lines) { lines.setWidths(std::move(widths)); });
    host_.fitView();
}

void EditController::setTextArea(double width, int height) {
    areaHeight_ = std::max(0, height);
    view_.setLinesInView(areaHeight_ / lineHeight_);
    width = std::max(1.0, width);
    if (width == model_.lines().wrapWidth()) return;
    keepTop([&](EditBoxLines& lines) { lines.setWrapWidth(width); });
}

// ---- the view ----

void EditController::ensureLayout() {
    if (settleView()) host_.redraw();
}

bool EditController::settleView() {
    host_.fitView();
    const bool moved = view_.settle();
    host_.placeCaret();
    // The view read only the lines it shows; the rest are walked in spare time.
    if (!model_.lines().isSettled()) host_.settleInSpareTime();
    return moved;
}

bool EditController::isCaretInView() const {
    const Offset top = view_.topLine(), line = model_.caretLine();
    return line >= top && line < top + view_.linesInView();
}

void EditController::scrollTo(Offset line) {
    ensureLayout();
    if (!view_.setFirstLine(line)) return;
    host_.redraw();
    host_.placeCaret();
}

void EditController::scrollBy(Offset lines) {
    ensureLayout();
    scrollTo(view_.firstLine() + lines);
}

void EditController::showCaret() {
    view_.followCaret();
    ensureLayout();
}

Offset EditController::positionAt(double x, int y, bool* upstream) const {
    const Offset row = y < 0 ? -1 : y / lineHeight_;
    return view_.positionAt(row, x, upstream);
}

bool EditController::pointOf(Offset pos, bool upstream, double* x, int* y) const {
    const Offset line = lines().lineAt(pos, upstream);
    const Offset row = line - view_.topLine();
    *x = geometry_.xOf(line, pos);
    *y = static_cast<int>(row * lineHeight_);
    return row >= 0 && *y < areaHeight_;
}

// ---- drawing a line ----

std::u16string EditController::shownLine(Offset line) const {
    const Offset start = lines().lineStart(line);
    std::u16string s = model_.text().substr(start, lines().lineEnd(line) - start).toUnits();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            ++i;
        } else {
            s[i] = ShownUnit(s[i]);
        }
    }
    return s;
}

int EditController::highlightsOf(Offset line, Highlight out[2]) const {
    const Offset start = lines().lineStart(line), end = lines().lineEnd(line);
    const Offset size = model_.size();
    int n = 0;
    auto add = [&](bool selected, Offset a, Offset b) {
        a = std::min(a, size);
        b = std::min(b, size);
        if (b <= a || a > end || b <= start) return;
        const bool lineBreak = b > end && lines().endsWithBreak(line);
        out[n++] = {selected, std::max(a, start) - start, std::min(b, end) - start, lineBreak};
    };
    add(false, linkedFrom_, linkedTo_);
    if (showsSelection()) add(true, model_.selectionStart(), model_.selectionEnd());
    return n;
}

// ---- the program's side ----

BoxText EditController::setText(BoxText text) {
    clipboard_.keepOffers();
    host_.fitView();
    EditChange change = model_.setText(std::move(text));
    view_.forgetGoal();
    view_.showAtTop(0);
    changed(change, false);
    return std::move(change.removed);
}

// Both forms of the appended text take one way in.
template <typename Appended>
void EditController::appendWith(Appended&& text) {
    clipboard_.keepOffers();
    host_.fitView();
    const EditChange change = model_.append(std::forward<Appended>(text));
    view_.forgetGoal();
    view_.followCaret();
    changed(change, false);
}

void EditController::appendText(std::u16string_view text) { appendWith(text); }
void EditController::appendText(BoxText&& text) { appendWith(std::move(text)); }

void EditController::select(Offset anchor, Offset caret) {
    const bool moved = model_.select(anchor, caret);
    view_.forgetGoal();
    caretMoved(moved);
}

void EditController::replaceSelection(std::u16string_view with) {
    clipboard_.keepOffers();
    const EditChange change = model_.replaceSelection(with, EditKind::Other);
    if (change.isEmpty()) return;
    view_.forgetGoal();
    view_.followCaret();
    changed(change, false);
}

void EditController::setLinkedRange(Offset from, Offset to, std::u16string name) {
    const Offset size = model_.size();
    from = std::clamp<Offset>(from, 0, size);
    to = std::clamp<Offset>(to, from, size);
    if (to == from) from = to = 0;
    if (from == linkedFrom_ && to == linkedTo_ && name == linkedName_) return;
    linkedFrom_ = from;
    linkedTo_ = to;
    linkedName_ = std::move(name);
    if (to > from) {
        // Brought into view: its first line, and as much of the rest as fits.
        ensureLayout();
        const Offset first = lines().lineAt(from), last = lines().lineAt(to - 1);
        const Offset top = view_.firstLine(), full = view_.linesInView();
        if (first < top) {
            scrollTo(first);
        } else if (last >= top + full) {
            scrollTo(std::min(first, last - full + 1));
        }
    }
    host_.redraw();
    host_.notifyLinkedRange();
}

void EditController::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    host_.redraw();
}

void EditController::focusIn() {
    focused_ = true;
    host_.restartBlink();
    host_.redraw();
    ensureLayout();
}

void EditController::focusOut() {
    focused_ = false;
    host_.redraw();
}

// ---- the user's side ----

bool EditController::isAvailable(EditAction action) const {
    return IsEditActionAvailable(action, model_, {.editable = !readOnly_, .clipboardHasText = clipboard_.hasText()});
}

void EditController::run(EditAction action, bool extend) {
    ensureLayout();
    if (const std::optional<CaretMove> how = CaretMoveOf(action)) {
        const bool moved = model_.move(*how, extend);
        view_.forgetGoal();
        caretMoved(moved);
        return;
    }
    if (IsModelEdit(action)) {
        edit([&] { return ApplyModelEdit(action, model_); });
        return;
    }
    switch (action) {
    case EditAction::NextLine:
    case EditAction::PreviousLine:
        caretMoved(view_.moveVertically(action == EditAction::NextLine ? 1 : -1, extend));
        break;
    case EditAction::NextPage:
    case EditAction::PreviousPage: caretMoved(view_.turnPage(action == EditAction::NextPage, extend)); break;
    case EditAction::Cut: cut(); break;
    case EditAction::Copy: copy(); break;
    case EditAction::Paste: paste(); break;
    case EditAction::SelectAll: select(0, model_.size()); break;
    default: break;
    }
}

void EditController::type(std::u16string_view s) {
    if (IsTypable(s)) edit([&] { return model_.type(s); });
}

void EditController::replace(Offset pos, Offset length, TextRef with) {
    edit([&] { return model_.replace(pos, length, with, EditKind::Other); });
}

void EditController::replaceAll(std::u16string_view text) {
    if (model_.text() == TextRef(text)) return;
    edit([&] {
        model_.selectAll();
        return text.empty() ? model_.deleteSelection() : model_.paste(text);
    });
}

void EditController::copy() {
    if (model_.hasSelection()) clipboard_.offerText(model_, model_.selectionStart(), model_.selectionEnd());
}

void EditController::cut() {
    if (readOnly_ || !model_.hasSelection()) return;
    copy();
    edit([&] { return model_.deleteSelection(); });
}

void EditController::paste() {
    if (readOnly_) return;
    clipboard_.keepOffers();
    // The model reads the clipboard's own memory where the platform allows: a copy of
    // megabytes first would cost as much again. The notifications wait until it is closed.
    EditChange change;
    clipboard_.readText([&](std::u16string_view s) { change = model_.paste(s); });
    finishEdit(change);
}

template <typename Command>
void EditController::edit(Command command) {
    if (readOnly_) return;
    clipboard_.keepOffers();
    finishEdit(command());
}

void EditController::finishEdit(const EditChange& change) {
    if (change.isEmpty()) return;
    view_.forgetGoal();
    view_.followCaret();
    changed(change, true);
}

// ---- the mouse ----

void EditController::press(double x, int y, bool extend) {
    ensureLayout();
    bool upstream = false;
    const Offset pos = positionAt(x, y, &upstream);
    moveCaret(pos, extend, upstream);
    dragging_ = true;
    dragX_ = x;
    dragY_ = y;
}

void EditController::doubleClick(double x, int y) {
    ensureLayout();
    bool upstream = false;
    Offset start, end;
    model_.wordAt(positionAt(x, y, &upstream), &start, &end);
    select(start, end);
    dragging_ = true;
}

int EditController::insideY(int y) const {
    return std::clamp(y, 0, std::max(0, static_cast<int>(view_.linesInView()) * lineHeight_ - 1));
}

void EditController::dragTo(double x, int y) {
    if (!dragging_) return;
    ensureLayout();
    dragX_ = x;
    dragY_ = y;
    // Past the top or bottom edge the view keeps scrolling while the button is held.
    host_.dragScrolling(y < 0 || y >= areaHeight_);
    bool upstream = false;
    const Offset pos = positionAt(x, insideY(y), &upstream);
    moveCaret(pos, true, upstream);
}

void EditController::dragTick() {
    if (!dragging_) return;
    scrollBy(dragY_ < 0 ? -1 : 1);
    const int y = dragY_ < 0 ? 0 : static_cast<int>(view_.linesInView() - 1) * lineHeight_;
    bool upstream = false;
    const Offset pos = positionAt(dragX_, y, &upstream);
    moveCaret(pos, true, upstream);
}

void EditController::release() {
    if (!dragging_) return;
    dragging_ = false;
    host_.dragScrolling(false);
}

void EditController::middleClick(double x, int y) {
    if (readOnly_ || !clipboard_.hasPrimary()) return;
    ensureLayout();
    // Read before the caret moves: the box's own selection may be what is offered.
    const std::u16string s = clipboard_.primaryText();
    bool upstream = false;
    moveCaret(positionAt(x, y, &upstream), false, upstream);
    edit([&] { return model_.paste(s); });
}

void EditController::rightClick(double x, int y) {
    if (model_.hasSelection()) return;
    ensureLayout();
    bool upstream = false;
    moveCaret(positionAt(x, y, &upstream), false, upstream);
}

bool EditController::drop(double x, int y, std::u16string_view text) {
    if (!takesDrop(!text.empty())) return false;
    ensureLayout();
    bool upstream = false;
    const Offset pos = positionAt(x, y, &upstream);
    edit([&] { return model_.drop(pos, upstream, text); });
    return true;
}

// ---- the input method ----

void EditController::commitComposition(Offset from, Offset length, std::u16string_view s) {
    if (readOnly_) return;
    model_.endTypingStep();
    edit([&] { return model_.commitComposition(from, length, s); });
    model_.endTypingStep();
}

void EditController::setPreedit(std::u16string text) {
    if (!text.empty() && model_.hasSelection()) edit([&] { return model_.deleteSelection(); });
    preeditCursor_ = static_cast<int>(text.size());
    preeditCursorVisible_ = true;
    preedit_ = std::move(text);
    view_.followCaret();
    host_.redraw();
}

void EditController::setPreeditCursor(int cursor, bool visible) {
    preeditCursor_ = std::clamp(cursor, 0, static_cast<int>(preedit_.size()));
    preeditCursorVisible_ = visible;
    host_.redraw();
}

// ---- flows ----

void EditController::moveCaret(Offset pos, bool extend, bool upstream) {
    const bool moved = model_.moveCaret(pos, extend, upstream);
    view_.forgetGoal();
    caretMoved(moved);
}

void EditController::caretMoved(bool moved) {
    view_.followCaret();
    host_.restartBlink();
    host_.redraw();
    later(kLayout);
    if (moved) notifyCaret();
}

void EditController::notifyCaret() {
    if (model_.hasSelection()) clipboard_.offerPrimary(model_, model_.selectionStart(), model_.selectionEnd());
    host_.notifySelectionChanged();
    later(kSelectionMoved);
}

void EditController::changed(const EditChange& change, bool byUser) {
    // Wrap points that an edit left open are put right in spare time, a slice at a time, so
    // that the keystroke itself stays quick; and a text taken over whole gets room to grow.
    if (!model_.lines().isSettled() || model_.lines().wantsRoom()) host_.settleInSpareTime();
    // A highlight that belonged to the old text goes with it.
    linkedFrom_ = linkedTo_ = 0;
    linkedName_.clear();
    if (byUser) host_.restartBlink();
    host_.redraw();
    later(kLayout | kTextChanged);
    host_.notifyTextChanged(change, byUser);
    notifyCaret();
}

// The view settles, and screen readers hear of changes, once the loop is back: a listing
// appended piece by piece is wrapped and announced once.
void EditController::later(unsigned what) {
    if (!pending_) host_.callWhenLoopIsBack();
    pending_ |= what;
}

void EditController::loopIsBack() {
    const unsigned what = std::exchange(pending_, 0u);
    ensureLayout();
    if (what & (kTextChanged | kSelectionMoved)) host_.announce(what & kTextChanged, what & kSelectionMoved);
}

// A text taken over whole has no room to grow, and the first edit would have to give it room:
// where that costs nothing, it is done in spare time too.
bool EditController::settleSome() {
    EditBoxLines& lines = model_.lines();
    if (lines.wantsRoom()) {
        lines.makeRoom();
    } else {
        // A slice is a millisecond or less: input that comes meanwhile waits no longer.
        lines.settle(4096);
    }
    return lines.isSettled() && !lines.wantsRoom();
}

}  // namespace marvek

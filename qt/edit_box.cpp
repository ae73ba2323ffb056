/*
 * EditBox is a Qt scroll-area widget that hands editing to a controller, ctl_, and acts as its
 * window side. Public calls and the key, mouse, input-method, wheel and drop events go to the
 * controller. The controller calls back to start timers and to report changes, which become Qt
 * signals and accessibility events. The controller is built with references to the box and to a
 * BoxClipboard, which serves the clipboard and X's primary selection. Four basic timers (blink,
 * settle, loop, drag) share timerEvent and are told apart by id. Context menus combine the shared
 * edit-menu list with optional commands and choice submenus.
 */
#include "qt/edit_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "editing/edit_menu.h"
#include "qt/box_clipboard.h"
#include "qt/choice_menu.h"
#include "qt/edit_box_accessible.h"
#include "qt/edit_keys_qt.h"
#include "qt/qstring_units.h"
#include "qt/x_clipboard.h"

namespace marvek {

namespace {
// The most code units of a change whose text goes to screen readers: half a megabyte as
// UTF-16, a few milliseconds to copy and send.
constexpr Offset kToldUnits = Offset{1} << 18;
}  // namespace

EditBox::EditBox(QWidget* parent)
    : QAbstractScrollArea(parent), clipboard_(std::make_unique<BoxClipboard>()), ctl_(*this, *clipboard_) {
    InstallEditBoxAccessibility();
    // The controller measures text through geometry_, a member of the box.
    ctl_.useGeometry(&geometry_);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    // No scroll bars: wheel steps and drag ticks go to the controller, which moves the view
    // itself.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    QPalette pal = palette();
    // Text is drawn black whatever the style's palette holds.
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setUpFont();
}

// The offers still on the clipboard or selection take their own copy of the text they read from
// the model. A later paste from another program then reads that copy and not a model that is gone.
EditBox::~EditBox() { clipboard_->keepOffers(); }

// ---- the public interface ----

QString EditBox::text() const { return ToQString(model().text()); }
BoxText EditBox::setText(BoxText text) { return ctl_.setText(std::move(text)); }
// The QString's UTF-16 units are copied into a new BoxText.
void EditBox::setText(const QString& text) { setText(BoxText(std::u16string(Units(text)))); }
void EditBox::appendText(BoxText&& text) { ctl_.appendText(std::move(text)); }
void EditBox::appendText(const QString& text) { ctl_.appendText(Units(text)); }
void EditBox::replace(qsizetype pos, qsizetype length, const QString& with) { ctl_.replace(pos, length, Units(with)); }

qsizetype EditBox::caretPosition() const { return model().caret(); }
qsizetype EditBox::selectionStart() const { return model().selectionStart(); }
qsizetype EditBox::selectionEnd() const { return model().selectionEnd(); }
QString EditBox::selectedText() const { return ToQString(model().selectedText()); }

// The start is clamped to 0..size, and the end moves from it by at most the room left in that
// direction. With size 10 and start 4, a huge length gives end 4+min(huge,6)=10, and length -7
// gives end 4-min(7,4)=0.
void EditBox::setSelection(qsizetype start, qsizetype length) {
    const qsizetype size = model().size();
    start = std::clamp<qsizetype>(start, 0, size);
    // Written so that a huge length cannot overflow.
    const qsizetype end = length >= 0 ? start + std::min(length, size - start) : start - std::min(-length, start);
    ctl_.select(start, end);
}

void EditBox::setLinkedRange(qsizetype from, qsizetype to, const QString& linkedTo) {
    ctl_.setLinkedRange(from, to, std::u16string(Units(linkedTo)));
}

QString EditBox::linkedTo() const { return ToQString(ctl_.linkedName()); }
bool EditBox::isCaretInView() const { return ctl_.isCaretInView(); }
qsizetype EditBox::firstVisibleLine() const { return ctl_.topLine(); }
qsizetype EditBox::lineCount() const { return lines().lineCount(); }
qsizetype EditBox::lineStart(qsizetype line) const { return lines().lineStart(line); }

qsizetype EditBox::positionAt(const QPoint& point) const {
    bool upstream = false;
    const QPointF p = inText(point);
    // The controller fills in an upstream flag, which is dropped here; only the position is
    // returned.
    return ctl_.positionAt(p.x(), static_cast<int>(p.y()), &upstream);
}

void EditBox::setReadOnly(bool readOnly) {
    ctl_.setReadOnly(readOnly);
    update();
}

void EditBox::undo() { ctl_.run(EditAction::Undo); }
void EditBox::redo() { ctl_.run(EditAction::Redo); }
void EditBox::copy() { ctl_.copy(); }
void EditBox::cut() { ctl_.cut(); }
void EditBox::paste() { ctl_.paste(); }
void EditBox::deleteSelection() {
    // Without a selection this does nothing.
    if (model().hasSelection()) ctl_.run(EditAction::Delete);
}
void EditBox::selectAll() { ctl_.run(EditAction::SelectAll); }

// ---- what the controller asks ----

void EditBox::callWhenLoopIsBack() { loopTimer_.start(0, this); }

// The timer starts only when inactive, so a pending zero-interval tick is not pushed back.
// timerEvent then calls settleSome on each pass until it returns true.
void EditBox::settleInSpareTime() {
    if (!settleTimer_.isActive()) settleTimer_.start(0, this);
}

// While on, a 50 ms timer calls dragTick. Starting it only when inactive keeps repeated calls from
// restarting the interval and delaying the next tick.
void EditBox::dragScrolling(bool on) {
    if (!on) {
        dragTimer_.stop();
    } else if (!dragTimer_.isActive()) {
        dragTimer_.start(50, this);
    }
}

// The caret shows at once and then toggles every half of the platform's flash period: a 1000 ms
// period toggles it every 500 ms. A period below 2 ms (Qt reports 0 for no blinking) leaves the
// caret steadily on.
void EditBox::restartBlink() {
    if (!ctl_.isFocused()) return;
    caretOn_ = true;
    const int period = QApplication::cursorFlashTime();
    if (period >= 2) {
        blinkTimer_.start(period / 2, this);
    } else {
        blinkTimer_.stop();
    }
}

void EditBox::notifyTextChanged(const EditChange& change, bool byUser) {
    // A text that the window sets or appends just shows the caret.
    if (!byUser) caretOn_ = ctl_.isFocused();
    emit textChanged();
    if (!QAccessible::isActive()) return;
    // The events carry the text itself. For a change of megabytes (a listing written, a text
    // set anew) a copy in the toolkit's form and its way over the bus would hold the window
    // up longer than the change did: screen readers hear of the caret, and read what they
    // want of the new text through the text interface, as they do after any caret move.
    if (change.removed.size() > kToldUnits || change.inserted > kToldUnits) return;
    // Qt's accessibility events take int positions, so the offset is narrowed.
    const int pos = static_cast<int>(change.pos);
    // A pure removal, a pure insertion or a replacement each goes out as its own event kind.
    // Inserted text is read back from the model, which already holds it.
    if (change.inserted == 0) {
        QAccessibleTextRemoveEvent ev(this, pos, ToQString(change.removed));
        QAccessible::updateAccessibility(&ev);
    } else if (change.removed.empty()) {
        QAccessibleTextInsertEvent ev(this, pos, ToQString(change.insertedIn(model().text())));
        QAccessible::updateAccessibility(&ev);
    } else {
        QAccessibleTextUpdateEvent ev(this, pos, ToQString(change.removed),
                                      ToQString(change.insertedIn(model().text())));
        QAccessible::updateAccessibility(&ev);
    }
}

void EditBox::notifySelectionChanged() {
    emit selectionChanged();
    if (!QAccessible::isActive()) return;
    const int caret = static_cast<int>(model().caret());
    // With a selection, screen readers get one event carrying both the range and the caret;
    // otherwise they get a caret event alone.
    if (model().hasSelection()) {
        QAccessibleTextSelectionEvent sel(this, static_cast<int>(selectionStart()), static_cast<int>(selectionEnd()));
        sel.setCursorPosition(caret);
        QAccessible::updateAccessibility(&sel);
    } else {
        QAccessibleTextCursorEvent ev(this, caret);
        QAccessible::updateAccessibility(&ev);
    }
}

void EditBox::notifyLinkedRange() {
    if (!QAccessible::isActive()) return;
    // Only the text's attributes changed, so no text event is sent.
    QAccessibleEvent changed(this, QAccessible::TextAttributeChanged);
    QAccessible::updateAccessibility(&changed);
}

// ---- events ----

bool EditBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys that edit text belong to the box, not to shortcuts of the window;
        // with Alt a character stays the window's mnemonic.
        auto* k = static_cast<QKeyEvent*>(e);
        const KeyBinding binding = BindingOf(k);
        // Accepting the override makes Qt deliver the key to the box as a key press instead of
        // firing a window shortcut. A key bound to an edit action is taken even with Alt, while a
        // typing key with Alt is left to the window.
        if (binding.action != EditAction::None || (binding.type && !(k->modifiers() & Qt::AltModifier))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
    // Shift+F10 opens the context menu, as the menu key does (the platform sends that one as a
    // context menu event of its own).
    if (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) {
        contextMenuAtCaret();
        e->accept();
        return;
    }
    const KeyBinding binding = BindingOf(e);
    // Typing goes in as the event's text after ensureLayout. A key with no binding is ignored, so
    // it passes on to the parent.
    if (binding.type) {
        ctl_.ensureLayout();
        ctl_.type(Units(e->text()));
    } else if (binding.action != EditAction::None) {
        ctl_.run(binding.action, binding.extend);
    } else {
        e->ignore();
        return;
    }
    e->accept();
}

void EditBox::inputMethodEvent(QInputMethodEvent* e) {
    ctl_.ensureLayout();
    // A commit, or a replacement of surrounding text, is applied before the new preedit is set, so
    // the preedit goes in at the position the commit leaves.
    if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
        ctl_.commitComposition(e->replacementStart(), e->replacementLength(), Units(e->commitString()));
    }
    ctl_.setPreedit(std::u16string(Units(e->preeditString())));
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            ctl_.setPreeditCursor(a.start, a.length != 0);
        } else if (a.type == QInputMethodEvent::Selection && ctl_.preedit().empty()) {
            // A Selection attribute's start is an offset into the caret's line, matching the
            // surrounding text that inputMethodQuery gives. It is applied only while nothing is
            // being composed.
            setSelection(lines().lineStart(model().caretLine()) + a.start, a.length);
        }
    }
    e->accept();
}

QVariant EditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Surrounding text is the caret's visual line: a whole paragraph can be
    // many megabytes long.
    const EditBoxModel& m = model();
    // Positions told to the input method are offsets from the caret line's start: caret 1005 on a
    // line starting at 1000 is reported as 5.
    auto base = [&] { return lines().lineStart(m.caretLine()); };
    auto lineText = [&] {
        const qsizetype line = m.caretLine();
        const qsizetype start = lines().lineStart(line);
        return ToQString(lines().text().substr(start, lines().lineEnd(line) - start));
    };
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImReadOnly: return isReadOnly();
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImInputItemClipRectangle: return QRectF(viewport()->geometry());
    case Qt::ImCursorPosition: return static_cast<int>(m.caret() - base());
    // The anchor may lie outside the caret's line, so it is clamped to 0..the line's length.
    case Qt::ImAnchorPosition: return static_cast<int>(std::clamp<qsizetype>(m.anchor() - base(), 0, lineText().size()));
    case Qt::ImAbsolutePosition: return static_cast<qlonglong>(m.caret());
    case Qt::ImSurroundingText: return lineText();
    case Qt::ImTextBeforeCursor: return lineText().left(m.caret() - base());
    case Qt::ImTextAfterCursor: return lineText().mid(m.caret() - base());
    case Qt::ImCurrentSelection: return selectedText();
    // No limit on length is given.
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void EditBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    fitView();
    viewport()->update();
}

void EditBox::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        setUpFont();
    } else if (e->type() == QEvent::StyleChange) {
        // The frame's width may have changed, and with it the room for text.
        fitView();
        viewport()->update();
    } else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange) {
        viewport()->update();
    }
}

void EditBox::mousePressEvent(QMouseEvent* e) {
    const QPointF p = inText(e->position());
    // The y coordinate is floored, not truncated. A point at y=-0.5 then counts as -1, above the
    // first line, rather than 0.
    const int y = static_cast<int>(std::floor(p.y()));
    if (e->button() == Qt::LeftButton) {
        ctl_.press(p.x(), y, e->modifiers() & Qt::ShiftModifier);
    } else if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // X's paste of PRIMARY at the pointer, one undo step.
        ctl_.middleClick(p.x(), y);
    } else if (e->button() == Qt::RightButton && !model().hasSelection()) {
        ctl_.rightClick(p.x(), y);
    } else {
        e->ignore();
        return;
    }
    e->accept();
}

void EditBox::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPointF p = inText(e->position());
    ctl_.dragTo(p.x(), static_cast<int>(std::floor(p.y())));
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) ctl_.release();
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPointF p = inText(e->position());
    ctl_.doubleClick(p.x(), static_cast<int>(std::floor(p.y())));
}

void EditBox::wheelEvent(QWheelEvent* e) {
    // One step per 120 units of angle delta. With 240 units and three wheel lines that is 2 steps,
    // or 6 lines. Deltas under 120, as touchpads send, become 0 and return without accepting the
    // event.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    ctl_.wheel(steps * QApplication::wheelScrollLines());
    e->accept();
}

// Items follow kEditMenu's order, and any entry other than the seven edit actions becomes a
// separator. Each item's enabled state is read from the controller when the menu is built, not
// when it is shown.
QMenu* EditBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    auto add = [&](EditAction action, const char* name, auto slot) {
        QAction* a = menu->addAction(ToQString(EditMenuText(action, CurrentLanguage(), kThisPlatform)), this, slot);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(ctl_.isAvailable(action));
    };
    for (const EditAction action : kEditMenu) {
        switch (action) {
        case EditAction::Undo: add(action, "edit-undo", &EditBox::undo); break;
        case EditAction::Redo: add(action, "edit-redo", &EditBox::redo); break;
        case EditAction::Cut: add(action, "edit-cut", &EditBox::cut); break;
        case EditAction::Copy: add(action, "edit-copy", &EditBox::copy); break;
        case EditAction::Paste: add(action, "edit-paste", &EditBox::paste); break;
        case EditAction::Delete: add(action, "edit-delete", &EditBox::deleteSelection); break;
        case EditAction::SelectAll: add(action, "select-all", &EditBox::selectAll); break;
        default: menu->addSeparator(); break;
        }
    }
    if (commands_) {
        menu->addSeparator();
        addCommands(*menu, *commands_);
    }
    if (!choices_.empty()) menu->addSeparator();
    for (const auto& choice : choices_) AddChoiceSubmenu(*menu, choice);
    return menu;
}

// Entries with items become submenus, filled by recursion. Each leaf's lambda holds a copy of
// commands_, keeping alive the tree that run points into, even if the box's commands are replaced
// while a menu is open.
void EditBox::addCommands(QMenu& menu, const BoxCommands& commands) {
    // The commands are kept alive by the box, which outlives its menus.
    for (const BoxCommand& command : commands) {
        if (!command.items.empty()) {
            QMenu* sub = menu.addMenu(ToQString(command.label));
            sub->setObjectName(QString::fromStdString(command.name));
            sub->menuAction()->setObjectName(QString::fromStdString(command.name));
            addCommands(*sub, command.items);
            continue;
        }
        QAction* a = menu.addAction(ToQString(command.label));
        a->setObjectName(QString::fromStdString(command.name));
        const std::shared_ptr<const BoxCommands> keep = commands_;
        const BoxCommand* run = &command;
        connect(a, &QAction::triggered, this, [this, keep, run] {
            if (run->run) run->run(*this);
        });
    }
}

namespace {

// Text of ASCII characters offered as it is, made a QString only when a program asks for it:
// a C array of a 10 MiB listing is 63 MiB.
class AsciiOffer : public QMimeData {
public:
    explicit AsciiOffer(std::string text) : text_(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/plain")) return {};
        // Latin-1 decoding maps each ASCII byte to the same character, so the text is exact.
        return QString::fromLatin1(text_.data(), static_cast<qsizetype>(text_.size()));
    }

private:
    std::string text_;
};

}  // namespace

// The clipboard takes ownership of the offer and deletes it when replaced.
void EditBox::offerAscii(std::string text) { QGuiApplication::clipboard()->setMimeData(new AsciiOffer(std::move(text))); }

void EditBox::readClipboard(const std::function<void(std::u16string_view)>& take) { clipboard_->readText(take); }

CommandBox::Utf8Read EditBox::readClipboardUtf8(std::size_t maxBytes, const std::function<void(std::string_view)>& take) {
    // Only over X, and only from another program: an offer of ours holds its text already.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || clipboard->ownsClipboard()) return {};
    const XClipboardText read = ReadXClipboardUtf8(maxBytes, take);
    switch (read.result) {
    // Read and too-large results pass the size on; kUnavailable and the early return give a
    // default Utf8Read.
    case XClipboardRead::kRead: return {Utf8Read::kRead, read.size};
    case XClipboardRead::kTooLarge: return {Utf8Read::kTooLarge, read.size};
    case XClipboardRead::kUnavailable: break;
    }
    return {};
}

void EditBox::replaceSelection(TextRef with) {
    // The length is end minus start, so with no selection it is 0.
    ctl_.replace(model().selectionStart(), model().selectionEnd() - model().selectionStart(), with);
}

// Entering is judged exactly as a move, so a drop can be accepted from the first moment.
void EditBox::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void EditBox::dragMoveEvent(QDragMoveEvent* e) {
    if (ctl_.takesDrop(e->mimeData()->hasText())) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void EditBox::dropEvent(QDropEvent* e) {
    // Data without text arrives as an empty string, and the controller decides whether to take the
    // drop.
    const QString s = e->mimeData()->hasText() ? e->mimeData()->text() : QString();
    const QPointF p = inText(e->position());
    if (ctl_.drop(p.x(), static_cast<int>(std::floor(p.y())), Units(s))) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void EditBox::contextMenuEvent(QContextMenuEvent* e) {
    // A keyboard request opens the menu at the caret. A mouse request opens it at the pointer, and
    // the menu deletes itself when closed.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        contextMenuAtCaret();
        return;
    }
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void EditBox::contextMenuAtCaret() {
    ctl_.ensureLayout();
    const QRect caret = caretRect();
    // The menu opens below the caret when that corner is in view, else at the viewport's top-left
    // corner.
    const QPoint at = viewport()->rect().contains(caret.bottomLeft()) ? caret.bottomLeft() : viewport()->rect().topLeft();
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport()->mapToGlobal(at));
}

void EditBox::focusInEvent(QFocusEvent* e) {
    ctl_.focusIn();
    QAbstractScrollArea::focusInEvent(e);
}

void EditBox::focusOutEvent(QFocusEvent* e) {
    // A context menu of the box's own does not hide its selection.
    if (e->reason() != Qt::PopupFocusReason) {
        ctl_.focusOut();
        // The caret is hidden and stops blinking until focus returns.
        caretOn_ = false;
        blinkTimer_.stop();
    }
    QAbstractScrollArea::focusOutEvent(e);
}

void EditBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blinkTimer_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
    } else if (e->timerId() == settleTimer_.timerId()) {
        if (ctl_.settleSome()) settleTimer_.stop();
    } else if (e->timerId() == loopTimer_.timerId()) {
        // The loop timer is stopped before loopIsBack, so it fires once for each
        // callWhenLoopIsBack.
        loopTimer_.stop();
        ctl_.loopIsBack();
    } else if (e->timerId() == dragTimer_.timerId()) {
        ctl_.dragTick();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

}  // namespace marvek

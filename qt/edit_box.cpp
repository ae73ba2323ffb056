#include "qt/edit_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "editing/control_pictures.h"
#include "editing/edit_actions.h"
#include "editing/edit_keys.h"
#include "editing/edit_menu.h"
#include "qt/choice_menu.h"
#include "qt/edit_box_accessible.h"
#include "qt/qstring_units.h"

namespace marvek {

namespace {

// Room between the frame and the text, so the caret at either end stays visible.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;

// Widths as the box's font draws characters one at a time.
class FontMeasure : public TextMeasure {
public:
    explicit FontMeasure(const QFont& font) : metrics_(font) {}
    double unitWidth(char16_t u) const override { return metrics_.horizontalAdvance(QChar(u)); }
    double codePointWidth(char32_t c) const override {
        return metrics_.horizontalAdvance(QString::fromUcs4(&c, 1));
    }

private:
    QFontMetricsF metrics_;
};

// What a key does in the box: an edit action of the shared table, or typing.
struct KeyBinding {
    EditAction action = EditAction::None;
    bool extend = false;  // moves the caret and keeps the anchor
    bool type = false;    // the key's text goes in
};

struct StandardBinding {
    QKeySequence::StandardKey key;
    EditAction action;
    bool extend;
};

// The platform's own keys for the same actions, in the order they are tried, for the keys
// the shared table does not name: the desktop's key scheme (a Copy key, say) keeps working.
// The same bindings claim their keys before the window's shortcuts.
const StandardBinding kStandardKeys[] = {
    {QKeySequence::MoveToNextChar, EditAction::NextChar, false},
    {QKeySequence::SelectNextChar, EditAction::NextChar, true},
    {QKeySequence::MoveToPreviousChar, EditAction::PreviousChar, false},
    {QKeySequence::SelectPreviousChar, EditAction::PreviousChar, true},
    {QKeySequence::MoveToNextWord, EditAction::NextWord, false},
    {QKeySequence::SelectNextWord, EditAction::NextWord, true},
    {QKeySequence::MoveToPreviousWord, EditAction::PreviousWord, false},
    {QKeySequence::SelectPreviousWord, EditAction::PreviousWord, true},
    {QKeySequence::MoveToNextLine, EditAction::NextLine, false},
    {QKeySequence::SelectNextLine, EditAction::NextLine, true},
    {QKeySequence::MoveToPreviousLine, EditAction::PreviousLine, false},
    {QKeySequence::SelectPreviousLine, EditAction::PreviousLine, true},
    {QKeySequence::MoveToNextPage, EditAction::NextPage, false},
    {QKeySequence::SelectNextPage, EditAction::NextPage, true},
    {QKeySequence::MoveToPreviousPage, EditAction::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, EditAction::PreviousPage, true},
    {QKeySequence::MoveToStartOfLine, EditAction::StartOfLine, false},
    {QKeySequence::SelectStartOfLine, EditAction::StartOfLine, true},
    {QKeySequence::MoveToEndOfLine, EditAction::EndOfLine, false},
    {QKeySequence::SelectEndOfLine, EditAction::EndOfLine, true},
    {QKeySequence::MoveToStartOfDocument, EditAction::StartOfDocument, false},
    {QKeySequence::SelectStartOfDocument, EditAction::StartOfDocument, true},
    {QKeySequence::MoveToEndOfDocument, EditAction::EndOfDocument, false},
    {QKeySequence::SelectEndOfDocument, EditAction::EndOfDocument, true},
    {QKeySequence::Undo, EditAction::Undo, false},
    {QKeySequence::Redo, EditAction::Redo, false},
    {QKeySequence::Cut, EditAction::Cut, false},
    {QKeySequence::Copy, EditAction::Copy, false},
    {QKeySequence::Paste, EditAction::Paste, false},
    {QKeySequence::SelectAll, EditAction::SelectAll, false},
    {QKeySequence::DeleteStartOfWord, EditAction::DeleteStartOfWord, false},
    {QKeySequence::DeleteEndOfWord, EditAction::DeleteEndOfWord, false},
    {QKeySequence::Delete, EditAction::Delete, false},
};

// The chord of the shared table that a key event is.
EditChord ChordOf(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods & Qt::MetaModifier) return {};
    EditKey key = EditKey::Other;
    switch (e->key()) {
    case Qt::Key_Left: key = EditKey::Left; break;
    case Qt::Key_Right: key = EditKey::Right; break;
    case Qt::Key_Up: key = EditKey::Up; break;
    case Qt::Key_Down: key = EditKey::Down; break;
    case Qt::Key_Home: key = EditKey::Home; break;
    case Qt::Key_End: key = EditKey::End; break;
    case Qt::Key_PageUp: key = EditKey::PageUp; break;
    case Qt::Key_PageDown: key = EditKey::PageDown; break;
    case Qt::Key_Insert: key = EditKey::Insert; break;
    case Qt::Key_Delete: key = EditKey::Delete; break;
    case Qt::Key_Backspace: key = EditKey::Backspace; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = EditKey::Return; break;
    case Qt::Key_A: key = EditKey::A; break;
    case Qt::Key_C: key = EditKey::C; break;
    case Qt::Key_V: key = EditKey::V; break;
    case Qt::Key_X: key = EditKey::X; break;
    case Qt::Key_Y: key = EditKey::Y; break;
    case Qt::Key_Z: key = EditKey::Z; break;
    default: return {};
    }
    std::uint8_t m = kNoModifier;
    if (mods & Qt::ControlModifier) m |= kCtrl;
    if (mods & Qt::ShiftModifier) m |= kShift;
    if (mods & Qt::AltModifier) m |= kAlt;
    return {key, m};
}

KeyBinding BindingOf(const QKeyEvent* e) {
    // Tab moves the focus; the window decides where to.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return {};
    const EditChord chord = ChordOf(e);
    if (const EditBinding b = FindEditBinding(chord, kThisPlatform); b.action != EditAction::None) {
        return {b.action, b.extend};
    }
    // A chord of the table that its platform leaves unbound stays so (Ctrl+Shift+Z on Windows).
    if (chord.key == EditKey::Other) {
        for (const StandardBinding& b : kStandardKeys) {
            if (e->matches(b.key)) return {b.action, b.extend};
        }
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) && IsTypable(Units(e->text()))) return {.type = true};
    return {};
}

}  // namespace

// Text that a box offers as the clipboard or the X selection, made only when a program asks
// for it: selecting or copying megabytes costs no copy until someone pastes. Until then it is
// a range of the box's text; the box has it keep its text before that text changes.
class OfferedText : public QMimeData {
public:
    OfferedText(const EditBoxModel& model, qsizetype from, qsizetype to) : model_(&model), from_(from), to_(to) {}

    // Whether it still reads the box, which may then move its range.
    bool isLive() const { return model_ != nullptr; }
    void setRange(qsizetype from, qsizetype to) {
        from_ = from;
        to_ = to;
        text_.reset();
    }
    // From now on holds its text itself.
    void keep() {
        if (!model_) return;
        made();
        model_ = nullptr;
    }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/plain")) return {};
        return made();
    }

private:
    const QString& made() const {
        // A program may ask once per format it knows; the text is made once.
        if (!text_) {
            const TextRef all = model_->text();
            const auto to = static_cast<std::size_t>(std::clamp<qsizetype>(to_, 0, all.size()));
            const auto from = static_cast<std::size_t>(std::clamp<qsizetype>(from_, 0, to));
            text_ = ToQString(ForClipboard(all.substr(static_cast<Offset>(from), static_cast<Offset>(to - from))));
        }
        return *text_;
    }

    const EditBoxModel* model_;
    qsizetype from_, to_;
    mutable std::optional<QString> text_;
};


EditBox::EditBox(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallEditBoxAccessibility();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setUpFont();
}

EditBox::~EditBox() { keepOffers(); }

void EditBox::setUpFont() {
    layoutFont_ = font();
    // Without kerning and shaping a line is exactly as wide as the sum of its
    // characters, so wrap points and the glyphs drawn agree.
    layoutFont_.setKerning(false);
    layoutFont_.setStyleStrategy(QFont::StyleStrategy(layoutFont_.styleStrategy() | QFont::PreferNoShaping));
    // Chinese comes from a fallback font that is often taller than the primary
    // one: every line gets the height of both.
    QTextLayout probe(QStringLiteral("Ag中"), layoutFont_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    probe.endLayout();
    const QFontMetricsF fm(layoutFont_);
    lineHeight_ = std::max(1, qCeil(std::max(fm.lineSpacing(), line.height())));
    ascent_ = qCeil(std::max(fm.ascent(), line.ascent()));
    const qsizetype top = lines_.isWrapped() ? lines_.lineStart(topLine()) : -1;
    widths_ = std::make_shared<CharWidths>(std::make_shared<FontMeasure>(layoutFont_));
    lines_.setWidths(widths_);
    if (top >= 0) view_.showAtTop(lines_.lineAt(top));
    view_.setLinesInView(fullLinesInView());
    viewport()->update();
}

// ---- the public interface ----

QString EditBox::text() const { return ToQString(model_.text()); }

void EditBox::setText(BoxText text) {
    keepOffers();
    fitWrapWidth();
    const EditChange change = model_.setText(std::move(text));
    view_.forgetGoal();
    view_.showAtTop(0);
    changed(change, false);
}

void EditBox::setText(const QString& text) { setText(BoxText(std::u16string(Units(text)))); }

// Both forms of the appended text take one way in: offers of the old text kept first.
template <typename Appended>
void EditBox::appendWith(Appended&& text) {
    keepOffers();
    fitWrapWidth();
    const EditChange change = model_.append(std::forward<Appended>(text));
    view_.forgetGoal();
    view_.followCaret();
    changed(change, false);
}

void EditBox::appendText(std::u16string_view text) { appendWith(text); }

void EditBox::appendText(BoxText&& text) { appendWith(std::move(text)); }

void EditBox::appendText(const QString& text) { appendText(Units(text)); }

void EditBox::replace(qsizetype pos, qsizetype length, const QString& with) {
    edit([&] { return model_.replace(pos, length, Units(with), EditKind::Other); });
}

qsizetype EditBox::caretPosition() const { return model_.caret(); }
qsizetype EditBox::selectionStart() const { return model_.selectionStart(); }
qsizetype EditBox::selectionEnd() const { return model_.selectionEnd(); }
QString EditBox::selectedText() const { return ToQString(model_.selectedText()); }

void EditBox::setSelection(qsizetype start, qsizetype length) {
    const qsizetype size = model_.size();
    start = std::clamp<qsizetype>(start, 0, size);
    // Written so that a huge length cannot overflow.
    const qsizetype end = length >= 0 ? start + std::min(length, size - start) : start - std::min(-length, start);
    const bool moved = model_.select(start, end);
    view_.forgetGoal();
    caretMoved();
    if (moved) notifyCaret();
}

QColor EditBox::linkedColor() const {
    const QColor a = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor b = palette().color(QPalette::Active, QPalette::Base);
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void EditBox::setLinkedRange(qsizetype from, qsizetype to, const QString& linkedTo) {
    const qsizetype size = model_.size();
    from = std::clamp<qsizetype>(from, 0, size);
    to = std::clamp<qsizetype>(to, from, size);
    if (to == from) from = to = 0;
    if (from == linkedFrom_ && to == linkedTo_ && linkedTo == linkedName_) return;
    linkedFrom_ = from;
    linkedTo_ = to;
    linkedName_ = linkedTo;
    if (to > from) {
        // Brought into view: its first line, and as much of the rest as fits.
        ensureLayout();
        const qsizetype first = lines_.lineAt(from), last = lines_.lineAt(to - 1);
        const qsizetype full = view_.linesInView();
        if (first < view_.firstLine()) {
            setFirstLine(first);
        } else if (last >= view_.firstLine() + full) {
            setFirstLine(std::min(first, last - full + 1));
        }
    }
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::TextAttributeChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

bool EditBox::isCaretInView() const {
    const qsizetype top = topLine();
    const qsizetype line = caretLine();
    return line >= top && line < top + view_.linesInView();
}

qsizetype EditBox::firstVisibleLine() const { return topLine(); }

qsizetype EditBox::lineCount() const { return lines_.lineCount(); }

qsizetype EditBox::lineStart(qsizetype line) const { return lines_.lineStart(line); }

QRect EditBox::caretRect() const {
    const qsizetype top = topLine();
    const qsizetype line = caretLine();
    const qsizetype caret = model_.caret();
    qreal x;
    if (preedit_.isEmpty()) {
        x = xOf(line, caret);
    } else {
        QTextLayout layout;
        prepareLayout(layout, line, true);
        x = layout.lineAt(0).cursorToX(static_cast<int>(caret - lines_.lineStart(line)) + preeditCursor_);
    }
    const int y = kMarginTop + static_cast<int>(line - top) * lineHeight_;
    return QRect(kMarginX + qFloor(x), y, 1, lineHeight_);
}

QRect EditBox::characterRect(qsizetype pos) const {
    const qsizetype top = topLine();
    pos = model_.snap(pos);
    const qsizetype line = lines_.lineAt(pos);
    const int x0 = kMarginX + qFloor(xOf(line, pos));
    const int x1 = kMarginX + qCeil(xOf(line, std::min(model_.nextUnit(pos), lines_.lineEnd(line))));
    const int y = kMarginTop + static_cast<int>(line - top) * lineHeight_;
    return QRect(x0, y, std::max(1, x1 - x0), lineHeight_);
}

qsizetype EditBox::positionAt(const QPoint& point) const {
    bool upstream = false;
    return posAtPoint(point, &upstream);
}

// ---- wrapping and the view ----

qreal EditBox::wrapWidthForFrame() const { return std::max(1, contentsRect().width() - 2 * kMarginX); }

void EditBox::fitWrapWidth() {
    view_.setLinesInView(fullLinesInView());
    const qreal width = wrapWidthForFrame();
    if (width == lines_.wrapWidth()) return;
    // The text at the top of the view, a pending follow of the caret included, stays at the
    // top: the view has not moved, its lines have.
    const qsizetype top = lines_.isWrapped() ? lines_.lineStart(topLine()) : -1;
    lines_.setWrapWidth(width);
    if (top >= 0) view_.showAtTop(lines_.lineAt(top));
    viewport()->update();
}

void EditBox::ensureLayout() {
    fitWrapWidth();
    view_.settle();
}

int EditBox::fullLinesInView() const {
    return std::max(1, (contentsRect().height() - kMarginTop) / lineHeight_);
}

void EditBox::setFirstLine(qsizetype line) {
    ensureLayout();
    view_.setFirstLine(line);
    viewport()->update();
}

QString EditBox::shownLine(qsizetype line) const {
    const qsizetype start = lines_.lineStart(line);
    QString s = ToQString(lines_.text().substr(start, lines_.lineEnd(line) - start));
    char16_t* p = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(p[i]) && i + 1 < s.size() && IsLowSurrogate(p[i + 1])) {
            ++i;
        } else if (HasOwnPicture(p[i]) || IsSurrogate(p[i])) {
            p[i] = ShownUnit(p[i]);
        }
    }
    return s;
}

void EditBox::prepareLayout(QTextLayout& layout, qsizetype line, bool withPreedit) const {
    layout.setFont(layoutFont_);
    layout.setText(shownLine(line));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    if (withPreedit) {
        const int at = static_cast<int>(model_.caret() - lines_.lineStart(line));
        layout.setPreeditArea(at, preedit_);
        QTextLayout::FormatRange underline;
        underline.start = at;
        underline.length = static_cast<int>(preedit_.size());
        underline.format.setFontUnderline(true);
        layout.setFormats({underline});
    }
    layout.beginLayout();
    QTextLine l = layout.createLine();
    l.setLineWidth(1e9);
    l.setPosition(QPointF(0, 0));
    layout.endLayout();
}

double EditBox::LayoutGeometry::xOf(Offset line, Offset pos) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    const EditBoxLines& lines = box_.lines_;
    const qsizetype start = lines.lineStart(line);
    const qsizetype at = std::clamp<qsizetype>(pos, start, lines.lineEnd(line)) - start;
    return layout.lineAt(0).cursorToX(static_cast<int>(at));
}

Offset EditBox::LayoutGeometry::offsetAtX(Offset line, double x) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    return box_.lines_.lineStart(line) + layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
}

qsizetype EditBox::posAtPoint(const QPoint& p, bool* upstream) const {
    const int row = p.y() < kMarginTop ? -1 : (p.y() - kMarginTop) / lineHeight_;
    return view_.positionAt(row, p.x() - kMarginX, upstream);
}

// ---- editing ----

void EditBox::moveCaret(qsizetype pos, bool extend, bool upstream) {
    const bool moved = model_.moveCaret(pos, extend, upstream);
    view_.forgetGoal();
    caretMoved();
    if (moved) notifyCaret();
}

void EditBox::caretMoved() {
    view_.followCaret();
    restartBlink();
    viewport()->update();
}

void EditBox::moveVertically(qsizetype lines, bool extend) {
    ensureLayout();
    const bool moved = view_.moveVertically(lines, extend);
    caretMoved();
    if (moved) notifyCaret();
}

void EditBox::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    update();
}

template <typename Command>
void EditBox::edit(Command command) {
    if (readOnly_) return;
    keepOffers();
    const EditChange change = command();
    if (change.isEmpty()) return;
    view_.forgetGoal();
    view_.followCaret();
    changed(change);
}

void EditBox::changed(const EditChange& change, bool byUser) {
    settleLater();
    if (byUser) {
        restartBlink();
    } else {
        // A text that the window sets or appends just shows the caret.
        caretOn_ = focused_;
    }
    viewport()->update();
    // A highlight that belonged to the old text goes with it.
    linkedFrom_ = linkedTo_ = 0;
    emit textChanged();
    if (!QAccessible::isActive() || change.isEmpty()) {
        emit selectionChanged();
        return;
    }
    const int pos = static_cast<int>(change.pos);
    if (change.inserted == 0) {
        QAccessibleTextRemoveEvent ev(this, pos, ToQString(change.removed));
        QAccessible::updateAccessibility(&ev);
    } else if (change.removed.empty()) {
        QAccessibleTextInsertEvent ev(this, pos, ToQString(change.insertedIn(model_.text())));
        QAccessible::updateAccessibility(&ev);
    } else {
        QAccessibleTextUpdateEvent ev(this, pos, ToQString(change.removed),
                                      ToQString(change.insertedIn(model_.text())));
        QAccessible::updateAccessibility(&ev);
    }
    notifyCaret();
}

// Wrap points that an edit left open are put right in spare time, a slice
// at a time, so that the keystroke itself stays quick.
void EditBox::settleLater() {
    if (!lines_.isSettled() && !settleTimer_.isActive()) settleTimer_.start(0, this);
}

void EditBox::undo() {
    edit([&] { return model_.undo(); });
}

void EditBox::redo() {
    edit([&] { return model_.redo(); });
}

void EditBox::copy() const {
    if (!hasSelection()) return;
    auto* offer = new OfferedText(model_, selectionStart(), selectionEnd());
    clipboardOffer_ = offer;
    QGuiApplication::clipboard()->setMimeData(offer);
}

void EditBox::cut() {
    if (!hasSelection()) return;
    copy();
    deleteSelection();
}

void EditBox::paste() {
    const QString s = QGuiApplication::clipboard()->text();
    edit([&] { return model_.paste(Units(s)); });
}

void EditBox::deleteSelection() {
    edit([&] { return model_.deleteSelection(); });
}

void EditBox::selectAll() { setSelection(0, model_.size()); }

// On X the selection is offered as PRIMARY as soon as it is made, by mouse or by keys. While
// the box still owns PRIMARY its offer follows the selection, so that dragging or Shift+Down
// over megabytes does no more than move a range.
void EditBox::offerSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!hasSelection() || !clipboard->supportsSelection()) return;
    if (selectionOffer_ && selectionOffer_->isLive() && clipboard->ownsSelection()) {
        selectionOffer_->setRange(selectionStart(), selectionEnd());
        return;
    }
    auto* offer = new OfferedText(model_, selectionStart(), selectionEnd());
    selectionOffer_ = offer;
    clipboard->setMimeData(offer, QClipboard::Selection);
}

// Before the text changes, or the box goes, what it offers takes its own copy. The clipboard
// deletes an offer once it no longer holds it, which ends the need.
void EditBox::keepOffers() const {
    if (selectionOffer_) selectionOffer_->keep();
    if (clipboardOffer_) clipboardOffer_->keep();
}

void EditBox::restartBlink() {
    if (!focused_) return;
    caretOn_ = true;
    const int period = QApplication::cursorFlashTime();
    if (period >= 2) {
        blinkTimer_.start(period / 2, this);
    } else {
        blinkTimer_.stop();
    }
}

void EditBox::notifyCaret() {
    offerSelection();
    emit selectionChanged();
    if (!QAccessible::isActive()) return;
    const int caret = static_cast<int>(model_.caret());
    if (hasSelection()) {
        QAccessibleTextSelectionEvent sel(this, static_cast<int>(selectionStart()), static_cast<int>(selectionEnd()));
        sel.setCursorPosition(caret);
        QAccessible::updateAccessibility(&sel);
    } else {
        QAccessibleTextCursorEvent ev(this, caret);
        QAccessible::updateAccessibility(&ev);
    }
}

// ---- events ----

bool EditBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys that edit text belong to the box, not to shortcuts of the window;
        // with Alt a character stays the window's mnemonic.
        auto* k = static_cast<QKeyEvent*>(e);
        const KeyBinding binding = BindingOf(k);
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
    if (handleKey(e)) {
        e->accept();
    } else {
        e->ignore();
    }
}

bool EditBox::handleKey(QKeyEvent* e) {
    const KeyBinding binding = BindingOf(e);
    if (binding.action == EditAction::None && !binding.type) return false;
    ensureLayout();
    if (binding.type) {
        const QString typed = e->text();
        edit([&] { return model_.type(Units(typed)); });
        return true;
    }
    const bool extend = binding.extend;
    if (const std::optional<CaretMove> how = CaretMoveOf(binding.action)) {
        const bool moved = model_.move(*how, extend);
        view_.forgetGoal();
        caretMoved();
        if (moved) notifyCaret();
        return true;
    }
    if (IsModelEdit(binding.action)) {
        edit([&] { return ApplyModelEdit(binding.action, model_); });
        return true;
    }
    switch (binding.action) {
    case EditAction::NextLine: moveVertically(1, extend); break;
    case EditAction::PreviousLine: moveVertically(-1, extend); break;
    case EditAction::NextPage:
    case EditAction::PreviousPage: {
        const bool moved = view_.turnPage(binding.action == EditAction::NextPage, extend);
        caretMoved();
        if (moved) notifyCaret();
        break;
    }
    case EditAction::Cut: cut(); break;
    case EditAction::Copy: copy(); break;
    case EditAction::Paste: paste(); break;
    case EditAction::SelectAll: selectAll(); break;
    default: break;
    }
    return true;
}

void EditBox::inputMethodEvent(QInputMethodEvent* e) {
    ensureLayout();
    const bool commits = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (commits) {
        const QString commit = e->commitString();
        // An input method's result is one undo step of its own, however many characters it
        // holds and whatever was typed just before.
        model_.endTypingStep();
        edit([&] { return model_.commitComposition(e->replacementStart(), e->replacementLength(), Units(commit)); });
        model_.endTypingStep();
    } else if (!e->preeditString().isEmpty() && hasSelection()) {
        // Composing replaces the selection, as typing would.
        deleteSelection();
    }
    preedit_ = e->preeditString();
    preeditCursor_ = static_cast<int>(preedit_.size());
    preeditCursorVisible_ = true;
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
            preeditCursorVisible_ = a.length != 0;
        } else if (a.type == QInputMethodEvent::Selection && preedit_.isEmpty()) {
            const qsizetype base = lines_.lineStart(caretLine());
            setSelection(base + a.start, a.length);
        }
    }
    view_.followCaret();
    viewport()->update();
    e->accept();
}

QVariant EditBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Surrounding text is the caret's visual line: a whole paragraph can be
    // many megabytes long.
    auto base = [&] {
        return lines_.lineStart(caretLine());
    };
    auto lineText = [&] {
        const qsizetype line = caretLine();
        const qsizetype start = lines_.lineStart(line);
        return ToQString(lines_.text().substr(start, lines_.lineEnd(line) - start));
    };
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImReadOnly: return readOnly_;
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImInputItemClipRectangle: return QRectF(viewport()->geometry());
    case Qt::ImCursorPosition: return static_cast<int>(model_.caret() - base());
    case Qt::ImAnchorPosition: {
        const qsizetype b = base();
        return static_cast<int>(std::clamp<qsizetype>(model_.anchor() - b, 0, lineText().size()));
    }
    case Qt::ImAbsolutePosition: return static_cast<qlonglong>(model_.caret());
    case Qt::ImSurroundingText: return lineText();
    case Qt::ImTextBeforeCursor: return lineText().left(model_.caret() - base());
    case Qt::ImTextAfterCursor: return lineText().mid(model_.caret() - base());
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void EditBox::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter p(viewport());
    const QColor textColor = palette().color(QPalette::Text);
    p.setPen(textColor);
    const int height = viewport()->height();
    const qsizetype caretAt = caretLine();
    // The selection shows only while the box has the focus.
    const bool showSelection = focused_ && hasSelection();
    const qsizetype s0 = selectionStart(), s1 = selectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const qsizetype l0 = std::min(linkedFrom_, model_.size()), l1 = std::min(linkedTo_, model_.size());
    const QColor linkedBack = linkedColor();
    QTextCharFormat linked;
    linked.setBackground(linkedBack);

    int y = kMarginTop;
    for (qsizetype line = view_.firstLine(); y < height && lines_.hasLine(line); ++line, y += lineHeight_) {
        const bool preeditHere = line == caretAt && !preedit_.isEmpty();
        QTextLayout layout;
        prepareLayout(layout, line, preeditHere);
        const QTextLine tl = layout.lineAt(0);
        const qsizetype start = lines_.lineStart(line);
        const qsizetype end = lines_.lineEnd(line);
        QList<QTextLayout::FormatRange> selections;
        // The linked highlight first, so that the selection draws over it.
        if (l1 > l0 && l0 <= end && l1 > start) {
            const qsizetype from = std::max(l0, start), to = std::min(l1, end);
            if (to > from) selections.append({static_cast<int>(from - start), static_cast<int>(to - from), linked});
        }
        if (showSelection && s0 <= end && s1 > start) {
            const qsizetype from = std::max(s0, start), to = std::min(s1, end);
            if (to > from) {
                QTextLayout::FormatRange r;
                r.start = static_cast<int>(from - start);
                r.length = static_cast<int>(to - from);
                r.format = selected;
                selections.append(r);
            }
        }
        const QPointF at(kMarginX, y + ascent_ - tl.ascent());
        layout.draw(&p, at, selections);
        const bool selectedBreak = showSelection && s0 <= end && s1 > end;
        if ((selectedBreak || (l0 <= end && l1 > end)) && lines_.endsWithBreak(line)) {
            // A selected or linked line break shows as a narrow block after the line.
            const qreal x = kMarginX + tl.cursorToX(static_cast<int>(end - start));
            const qreal w = std::max<qreal>(2, QFontMetricsF(layoutFont_).horizontalAdvance(QLatin1Char(' ')));
            p.fillRect(QRectF(x, y, w, lineHeight_), selectedBreak ? palette().brush(QPalette::Highlight) : QBrush(linkedBack));
        }
        if (line == caretAt && focused_ && caretOn_ && (!preeditHere || preeditCursorVisible_)) {
            const int offset = static_cast<int>(model_.caret() - start) + (preeditHere ? preeditCursor_ : 0);
            const qreal x = kMarginX + tl.cursorToX(offset);
            p.fillRect(QRectF(qFloor(x), y, 1, lineHeight_), textColor);
        }
    }
}

void EditBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    fitWrapWidth();
    viewport()->update();
}

void EditBox::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        setUpFont();
    } else if (e->type() == QEvent::StyleChange) {
        // The frame's width may have changed, and with it the room for text.
        fitWrapWidth();
        viewport()->update();
    } else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange) {
        viewport()->update();
    }
}

void EditBox::mousePressEvent(QMouseEvent* e) {
    ensureLayout();
    bool upstream = false;
    const qsizetype pos = posAtPoint(e->position().toPoint(), &upstream);
    if (e->button() == Qt::LeftButton) {
        moveCaret(pos, e->modifiers() & Qt::ShiftModifier, upstream);
        dragging_ = true;
        dragPoint_ = e->position().toPoint();
        e->accept();
    } else if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // X's paste of PRIMARY at the pointer, one undo step. Read before the caret moves:
        // the box's own selection may be what is offered.
        if (!readOnly_) {
            const QString s = QGuiApplication::clipboard()->text(QClipboard::Selection);
            moveCaret(pos, false, upstream);
            edit([&] { return model_.paste(Units(s)); });
        }
        e->accept();
    } else if (e->button() == Qt::RightButton && !hasSelection()) {
        // The context menu acts where the user clicked.
        moveCaret(pos, false, upstream);
        e->accept();
    } else {
        e->ignore();
    }
}

void EditBox::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    ensureLayout();
    dragPoint_ = e->position().toPoint();
    // Past the top or bottom edge the view keeps scrolling while the button is held.
    if (dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height()) {
        if (!dragTimer_.isActive()) dragTimer_.start(50, this);
    } else {
        dragTimer_.stop();
    }
    QPoint inside = dragPoint_;
    inside.setY(std::clamp(inside.y(), 0, std::max(0, kMarginTop + static_cast<int>(view_.linesInView()) * lineHeight_ - 1)));
    bool upstream = false;
    const qsizetype pos = posAtPoint(inside, &upstream);
    moveCaret(pos, true, upstream);
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        dragTimer_.stop();
    }
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    ensureLayout();
    bool upstream = false;
    const qsizetype pos = posAtPoint(e->position().toPoint(), &upstream);
    qsizetype start, end;
    model_.wordAt(pos, &start, &end);
    moveCaret(start, false);
    moveCaret(end, true);
    dragging_ = true;
}

void EditBox::wheelEvent(QWheelEvent* e) {
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    setFirstLine(view_.firstLine() - steps * QApplication::wheelScrollLines());
    e->accept();
}

QMenu* EditBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    // The user's language as the environment gives it now, whether or not the system has
    // that locale installed.
    const MenuLanguage language = MenuLanguageOf(MessagesLocale(std::getenv));
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const EditContext context{.editable = !readOnly_, .clipboardHasText = clip && clip->hasText()};
    auto add = [&](EditAction action, const char* name, auto slot) {
        QAction* a = menu->addAction(ToQString(EditMenuText(action, language, kThisPlatform)), this, slot);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(IsEditActionAvailable(action, model_, context));
    };
    for (const EditAction action : kEditMenu) {
        switch (action) {
        case EditAction::Undo: add(action, "edit-undo", &EditBox::undo); break;
        case EditAction::Redo: add(action, "edit-redo", &EditBox::redo); break;
        case EditAction::Cut: add(action, "edit-cut", &EditBox::cut); break;
        case EditAction::Copy: add(action, "edit-copy", [this] { copy(); }); break;
        case EditAction::Paste: add(action, "edit-paste", &EditBox::paste); break;
        case EditAction::Delete: add(action, "edit-delete", &EditBox::deleteSelection); break;
        case EditAction::SelectAll: add(action, "select-all", &EditBox::selectAll); break;
        default: menu->addSeparator(); break;
        }
    }
    if (choice_) {
        menu->addSeparator();
        AddChoiceSubmenu(*menu, choice_);
    }
    return menu;
}

// Text dropped from another program goes where it is dropped, as one undoable
// step, the way a paste does.
bool EditBox::takesDrop(const QMimeData* data) const { return !readOnly_ && data->hasText(); }

void EditBox::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void EditBox::dragMoveEvent(QDragMoveEvent* e) {
    if (takesDrop(e->mimeData())) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void EditBox::dropEvent(QDropEvent* e) {
    const QString s = e->mimeData()->text();
    if (!takesDrop(e->mimeData()) || s.isEmpty()) {
        e->ignore();
        return;
    }
    ensureLayout();
    bool upstream = false;
    const qsizetype pos = posAtPoint(e->position().toPoint(), &upstream);
    edit([&] { return model_.drop(pos, upstream, Units(s)); });
    e->acceptProposedAction();
}

void EditBox::contextMenuEvent(QContextMenuEvent* e) {
    if (e->reason() == QContextMenuEvent::Keyboard) {
        contextMenuAtCaret();
        return;
    }
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void EditBox::contextMenuAtCaret() {
    ensureLayout();
    const QRect caret = caretRect();
    const QPoint at = viewport()->rect().contains(caret.bottomLeft()) ? caret.bottomLeft() : viewport()->rect().topLeft();
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(viewport()->mapToGlobal(at));
}

void EditBox::focusInEvent(QFocusEvent* e) {
    focused_ = true;
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void EditBox::focusOutEvent(QFocusEvent* e) {
    // A context menu of the box's own does not hide its selection.
    if (e->reason() != Qt::PopupFocusReason) {
        focused_ = false;
        caretOn_ = false;
        blinkTimer_.stop();
        viewport()->update();
    }
    QAbstractScrollArea::focusOutEvent(e);
}

void EditBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blinkTimer_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
    } else if (e->timerId() == settleTimer_.timerId()) {
        lines_.settle(20000);
        if (lines_.isSettled()) settleTimer_.stop();
    } else if (e->timerId() == dragTimer_.timerId()) {
        ensureLayout();
        setFirstLine(view_.firstLine() + (dragPoint_.y() < 0 ? -1 : 1));
        QPoint inside = dragPoint_;
        inside.setY(dragPoint_.y() < 0 ? 0 : kMarginTop + static_cast<int>(view_.linesInView() - 1) * lineHeight_);
        bool upstream = false;
        const qsizetype pos = posAtPoint(inside, &upstream);
        moveCaret(pos, true, upstream);
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

}  // namespace marvek

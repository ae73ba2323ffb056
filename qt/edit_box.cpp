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

#include "editing/control_pictures.h"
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

// What a key does in the box.
enum class KeyAction {
    None, NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage, PreviousPage,
    StartOfLine, EndOfLine, StartOfDocument, EndOfDocument, Undo, Redo, Cut, Copy, Paste, SelectAll,
    DeleteStartOfWord, DeleteEndOfWord, Delete, Backspace, InsertBreak, Type,
};

struct KeyBinding {
    QKeySequence::StandardKey key;
    KeyAction action;
    bool extend;  // moves the caret and keeps the anchor
};

// The standard keys the box takes, in the order they are tried. The same
// table claims them before the window's shortcuts and handles them.
const KeyBinding kKeys[] = {
    {QKeySequence::MoveToNextChar, KeyAction::NextChar, false},
    {QKeySequence::SelectNextChar, KeyAction::NextChar, true},
    {QKeySequence::MoveToPreviousChar, KeyAction::PreviousChar, false},
    {QKeySequence::SelectPreviousChar, KeyAction::PreviousChar, true},
    {QKeySequence::MoveToNextWord, KeyAction::NextWord, false},
    {QKeySequence::SelectNextWord, KeyAction::NextWord, true},
    {QKeySequence::MoveToPreviousWord, KeyAction::PreviousWord, false},
    {QKeySequence::SelectPreviousWord, KeyAction::PreviousWord, true},
    {QKeySequence::MoveToNextLine, KeyAction::NextLine, false},
    {QKeySequence::SelectNextLine, KeyAction::NextLine, true},
    {QKeySequence::MoveToPreviousLine, KeyAction::PreviousLine, false},
    {QKeySequence::SelectPreviousLine, KeyAction::PreviousLine, true},
    {QKeySequence::MoveToNextPage, KeyAction::NextPage, false},
    {QKeySequence::SelectNextPage, KeyAction::NextPage, true},
    {QKeySequence::MoveToPreviousPage, KeyAction::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, KeyAction::PreviousPage, true},
    {QKeySequence::MoveToStartOfLine, KeyAction::StartOfLine, false},
    {QKeySequence::SelectStartOfLine, KeyAction::StartOfLine, true},
    {QKeySequence::MoveToEndOfLine, KeyAction::EndOfLine, false},
    {QKeySequence::SelectEndOfLine, KeyAction::EndOfLine, true},
    {QKeySequence::MoveToStartOfDocument, KeyAction::StartOfDocument, false},
    {QKeySequence::SelectStartOfDocument, KeyAction::StartOfDocument, true},
    {QKeySequence::MoveToEndOfDocument, KeyAction::EndOfDocument, false},
    {QKeySequence::SelectEndOfDocument, KeyAction::EndOfDocument, true},
    {QKeySequence::Undo, KeyAction::Undo, false},
    {QKeySequence::Redo, KeyAction::Redo, false},
    {QKeySequence::Cut, KeyAction::Cut, false},
    {QKeySequence::Copy, KeyAction::Copy, false},
    {QKeySequence::Paste, KeyAction::Paste, false},
    {QKeySequence::SelectAll, KeyAction::SelectAll, false},
    {QKeySequence::DeleteStartOfWord, KeyAction::DeleteStartOfWord, false},
    {QKeySequence::DeleteEndOfWord, KeyAction::DeleteEndOfWord, false},
    {QKeySequence::Delete, KeyAction::Delete, false},
};

// `line`, or the last line if there are fewer; exact while wrap points are
// still being settled, which the line count is not.
qsizetype LastOf(const EditBoxLines& lines, qsizetype line) {
    return lines.hasLine(line) ? line : lines.lineCount() - 1;
}

KeyBinding BindingOf(const QKeyEvent* e) {
    // Tab moves the focus; the window decides where to.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return {QKeySequence::UnknownKey, KeyAction::None, false};
    for (const KeyBinding& b : kKeys) {
        if (e->matches(b.key)) return b;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    KeyAction action = KeyAction::None;
    if (e->key() == Qt::Key_Backspace && !(mods & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        action = KeyAction::Backspace;
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        action = KeyAction::InsertBreak;
    } else if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) && IsTypable(Units(e->text()))) {
        action = KeyAction::Type;
    }
    return {QKeySequence::UnknownKey, action, false};
}

QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    return keys.isEmpty() ? text : text + QLatin1Char('\t') + keys;
}

}  // namespace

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

EditBox::~EditBox() = default;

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
    if (top >= 0) {
        firstLine_ = lines_.lineAt(top);
        followCaret_ = false;
    }
    viewport()->update();
}

// ---- the public interface ----

QString EditBox::text() const { return ToQString(model_.text()); }

void EditBox::setText(std::u16string text) {
    fitWrapWidth();
    const EditChange change = model_.setText(std::move(text));
    goalX_ = -1;
    firstLine_ = 0;
    followCaret_ = false;
    changed(change, false);
}

void EditBox::setText(const QString& text) { setText(std::u16string(Units(text))); }

void EditBox::appendText(std::u16string_view text) {
    fitWrapWidth();
    const EditChange change = model_.append(text);
    goalX_ = -1;
    followCaret_ = true;
    changed(change, false);
}

void EditBox::appendText(std::u16string&& text) {
    fitWrapWidth();
    const EditChange change = model_.append(std::move(text));
    goalX_ = -1;
    followCaret_ = true;
    changed(change, false);
}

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
    goalX_ = -1;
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
        const int full = fullLinesInView();
        if (first < firstLine_) {
            setFirstLine(first);
        } else if (last >= firstLine_ + full) {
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
    return line >= top && line < top + fullLinesInView();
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
    const qreal width = wrapWidthForFrame();
    if (width == lines_.wrapWidth()) return;
    // The text at the top of the view, a pending follow of the caret included, stays at the
    // top: the view has not moved, its lines have.
    const qsizetype top = lines_.isWrapped() ? lines_.lineStart(topLine()) : -1;
    lines_.setWrapWidth(width);
    if (top >= 0) {
        firstLine_ = lines_.lineAt(top);
        followCaret_ = false;
    }
    viewport()->update();
}

qsizetype EditBox::topLine() const {
    qsizetype top = std::clamp<qsizetype>(firstLine_, 0, maxFirstLine());
    if (followCaret_) {
        const qsizetype line = caretLine();
        const int full = fullLinesInView();
        if (line < top) {
            top = line;
        } else if (line >= top + full) {
            top = line - full + 1;
        }
    }
    return top;
}

void EditBox::ensureLayout() {
    fitWrapWidth();
    firstLine_ = topLine();
    followCaret_ = false;
}

int EditBox::fullLinesInView() const {
    return std::max(1, (contentsRect().height() - kMarginTop) / lineHeight_);
}

qsizetype EditBox::maxFirstLine() const {
    return std::max<qsizetype>(0, lines_.lineCount() - fullLinesInView());
}

void EditBox::setFirstLine(qsizetype line) {
    ensureLayout();
    firstLine_ = std::clamp<qsizetype>(line, 0, maxFirstLine());
    viewport()->update();
}

QString EditBox::shownLine(qsizetype line) const {
    const qsizetype start = lines_.lineStart(line);
    QString s = ToQString(std::u16string_view(lines_.text()).substr(start, lines_.lineEnd(line) - start));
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

qreal EditBox::xOf(qsizetype line, qsizetype pos) const {
    QTextLayout layout;
    prepareLayout(layout, line, false);
    const qsizetype start = lines_.lineStart(line);
    const qsizetype at = std::clamp<qsizetype>(pos, start, lines_.lineEnd(line)) - start;
    return layout.lineAt(0).cursorToX(static_cast<int>(at));
}

qsizetype EditBox::posAtX(qsizetype line, qreal x, bool* upstream) const {
    QTextLayout layout;
    prepareLayout(layout, line, false);
    const qsizetype start = lines_.lineStart(line);
    const qsizetype end = lines_.lineEnd(line);
    const int at = layout.lineAt(0).xToCursor(x - kMarginX, QTextLine::CursorBetweenCharacters);
    const qsizetype pos = model_.snap(std::clamp<qsizetype>(start + at, start, end));
    // The end of a wrapped line is the same offset as the start of the next
    // one; the caret stays on this line.
    *upstream = pos == end && end == lines_.lineNext(line) && lines_.hasLine(line + 1);
    return pos;
}

qsizetype EditBox::posAtPoint(const QPoint& p, bool* upstream) const {
    const int row = p.y() < kMarginTop ? -1 : (p.y() - kMarginTop) / lineHeight_;
    const qsizetype line = LastOf(lines_, std::max<qsizetype>(0, topLine() + row));
    return posAtX(line, p.x(), upstream);
}

// ---- editing ----

void EditBox::moveCaret(qsizetype pos, bool extend, bool upstream) {
    const bool moved = model_.moveCaret(pos, extend, upstream);
    goalX_ = -1;
    caretMoved();
    if (moved) notifyCaret();
}

void EditBox::caretMoved() {
    followCaret_ = true;
    restartBlink();
    viewport()->update();
}

void EditBox::moveVertically(qsizetype lines, bool extend) {
    ensureLayout();
    const qsizetype line = caretLine();
    const qsizetype caret = model_.caret();
    if (goalX_ < 0) goalX_ = kMarginX + xOf(line, caret);
    const qsizetype target = LastOf(lines_, std::max<qsizetype>(0, line + lines));
    const qreal goal = goalX_;
    bool upstream = false;
    const qsizetype pos = target == line ? caret : posAtX(target, goal, &upstream);
    moveCaret(pos, extend, target == line ? model_.isUpstream() : upstream);
    goalX_ = goal;
}

void EditBox::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    update();
}

template <typename Command>
void EditBox::edit(Command command) {
    if (readOnly_) return;
    const EditChange change = command();
    if (change.isEmpty()) return;
    goalX_ = -1;
    followCaret_ = true;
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
    if (change.inserted.empty()) {
        QAccessibleTextRemoveEvent ev(this, pos, ToQString(change.removed));
        QAccessible::updateAccessibility(&ev);
    } else if (change.removed.empty()) {
        QAccessibleTextInsertEvent ev(this, pos, ToQString(change.inserted));
        QAccessible::updateAccessibility(&ev);
    } else {
        QAccessibleTextUpdateEvent ev(this, pos, ToQString(change.removed), ToQString(change.inserted));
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
    if (hasSelection()) QGuiApplication::clipboard()->setText(ToQString(model_.copyText()));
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

void EditBox::copyToSelectionClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection()) {
        clipboard->setText(ToQString(model_.copyText()), QClipboard::Selection);
    }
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
        const KeyAction action = BindingOf(k).action;
        if (action != KeyAction::None && !(action == KeyAction::Type && (k->modifiers() & Qt::AltModifier))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void EditBox::keyPressEvent(QKeyEvent* e) {
    if (handleKey(e)) {
        e->accept();
    } else {
        e->ignore();
    }
}

bool EditBox::handleKey(QKeyEvent* e) {
    const KeyBinding binding = BindingOf(e);
    if (binding.action == KeyAction::None) return false;
    ensureLayout();
    const bool extend = binding.extend;
    auto move = [&](CaretMove how) {
        const bool moved = model_.move(how, extend);
        goalX_ = -1;
        caretMoved();
        if (moved) notifyCaret();
    };
    switch (binding.action) {
    case KeyAction::NextChar: move(CaretMove::NextChar); break;
    case KeyAction::PreviousChar: move(CaretMove::PreviousChar); break;
    case KeyAction::NextWord: move(CaretMove::NextWord); break;
    case KeyAction::PreviousWord: move(CaretMove::PreviousWord); break;
    case KeyAction::NextLine: moveVertically(1, extend); break;
    case KeyAction::PreviousLine: moveVertically(-1, extend); break;
    case KeyAction::NextPage:
    case KeyAction::PreviousPage: {
        // The page turns with the caret, which keeps its place in the view.
        const qsizetype page = binding.action == KeyAction::NextPage ? fullLinesInView() : -fullLinesInView();
        setFirstLine(firstLine_ + page);
        moveVertically(page, extend);
        break;
    }
    case KeyAction::StartOfLine: move(CaretMove::StartOfLine); break;
    case KeyAction::EndOfLine: move(CaretMove::EndOfLine); break;
    case KeyAction::StartOfDocument: move(CaretMove::StartOfDocument); break;
    case KeyAction::EndOfDocument: move(CaretMove::EndOfDocument); break;
    case KeyAction::Undo: undo(); break;
    case KeyAction::Redo: redo(); break;
    case KeyAction::Cut: cut(); break;
    case KeyAction::Copy: copy(); break;
    case KeyAction::Paste: paste(); break;
    case KeyAction::SelectAll: selectAll(); break;
    case KeyAction::DeleteStartOfWord: edit([&] { return model_.deleteWordBackward(); }); break;
    case KeyAction::DeleteEndOfWord: edit([&] { return model_.deleteWordForward(); }); break;
    case KeyAction::Delete: edit([&] { return model_.deleteForward(); }); break;
    case KeyAction::Backspace: edit([&] { return model_.backspace(); }); break;
    case KeyAction::InsertBreak: edit([&] { return model_.insertBreak(); }); break;
    case KeyAction::Type: {
        const QString typed = e->text();
        edit([&] { return model_.type(Units(typed)); });
        break;
    }
    case KeyAction::None: break;
    }
    return true;
}

void EditBox::inputMethodEvent(QInputMethodEvent* e) {
    ensureLayout();
    const bool commits = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (commits) {
        const QString commit = e->commitString();
        edit([&] { return model_.commitComposition(e->replacementStart(), e->replacementLength(), Units(commit)); });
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
    followCaret_ = true;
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
        return ToQString(std::u16string_view(lines_.text()).substr(start, lines_.lineEnd(line) - start));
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
    for (qsizetype line = firstLine_; y < height && lines_.hasLine(line); ++line, y += lineHeight_) {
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
        const QString s = QGuiApplication::clipboard()->text(QClipboard::Selection);
        moveCaret(pos, false, upstream);
        edit([&] { return model_.paste(Units(s)); });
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
    inside.setY(std::clamp(inside.y(), 0, std::max(0, kMarginTop + fullLinesInView() * lineHeight_ - 1)));
    bool upstream = false;
    const qsizetype pos = posAtPoint(inside, &upstream);
    moveCaret(pos, true, upstream);
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        dragTimer_.stop();
        copyToSelectionClipboard();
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
    copyToSelectionClipboard();
}

void EditBox::wheelEvent(QWheelEvent* e) {
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    setFirstLine(firstLine_ - steps * QApplication::wheelScrollLines());
    e->accept();
}

QMenu* EditBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    const bool sel = hasSelection();
    auto add = [&](const char* name, const QString& text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QAction* a = menu->addAction(WithShortcut(text, key), this, slot);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
    };
    add("edit-undo", tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), &EditBox::undo);
    add("edit-redo", tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), &EditBox::redo);
    menu->addSeparator();
    add("edit-cut", tr("Cu&t"), QKeySequence::Cut, sel, &EditBox::cut);
    add("edit-copy", tr("&Copy"), QKeySequence::Copy, sel, [this] { copy(); });
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    add("edit-paste", tr("&Paste"), QKeySequence::Paste, clip && clip->hasText(), &EditBox::paste);
    add("edit-delete", tr("Delete"), QKeySequence::UnknownKey, sel, &EditBox::deleteSelection);
    menu->addSeparator();
    add("select-all", tr("Select All"), QKeySequence::SelectAll,
        lines_.size() > 0 && selectionEnd() - selectionStart() < lines_.size(), &EditBox::selectAll);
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
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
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
        setFirstLine(firstLine_ + (dragPoint_.y() < 0 ? -1 : 1));
        QPoint inside = dragPoint_;
        inside.setY(dragPoint_.y() < 0 ? 0 : kMarginTop + (fullLinesInView() - 1) * lineHeight_);
        bool upstream = false;
        const qsizetype pos = posAtPoint(inside, &upstream);
        moveCaret(pos, true, upstream);
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

}  // namespace marvek

/*
 * A scroll area that lays out, draws and edits its own wrapped text: lines_ holds the text and its
 * wrap points, while the box keeps caret_ and anchor_ as offsets into that text, the first visible
 * line and undo and redo histories. View queries call ensureLayout first, which rewraps to the
 * current width, puts back the top line saved in keepTopAt_, and scrolls to the caret when an edit
 * or move set followCaret_. Keys, the input method, the mouse and the menu move the caret through
 * moveCaret and change text through replaceRange, which records undo steps, emits textChanged and
 * reports to accessibility. Each line is drawn through a fresh one-line QTextLayout, and three
 * timers drive the caret blink, settling wrap points and scrolling during a drag.
 */
#include "ui/edit_box.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "ui/edit_box_accessible.h"

namespace marvek {

namespace {

// Room between the frame and the text, so the caret at either end stays visible.
constexpr int kMarginX = 2;
constexpr int kMarginTop = 1;

bool IsBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
// U+3000, the ideographic space, is a blank like a space or tab.
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0x3000; }

// Word classes for Ctrl+arrows and double-click: a word is a run of one class.
enum { kBreak, kBlank, kWord, kOther };
// Each half of a surrogate pair is a word unit, so characters outside the BMP join the letters
// around them; marks stay with their base.
int ClassOf(QChar c) {
    if (IsBreak(c)) return kBreak;
    if (IsBlank(c)) return kBlank;
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == QLatin1Char('_')) return kWord;
    return kOther;
}

// Pasted text may come with any line break; inside the box a break is "\r\n".
// One pass, and none at all for a text that has only "\r\n" already: a paste
// may be many megabytes.
QString WithCrLf(const QString& s) {
    // First pass: each "\r" or "\n" that is not part of a "\r\n" needs one unit more.
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n') {
                ++i;
            } else {
                ++lone;
            }
        } else if (p[i] == u'\n') {
            ++lone;
        }
    }
    // Nothing to change: the pasted text is returned as it came.
    if (lone == 0) return s;
    // Sized exactly. Example: "a\nb\r" (n = 4) has two lone breaks, giving "a\r\nb\r\n" of 6
    // units.
    QString out(n + lone, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u == u'\r' || u == u'\n') {
            *o++ = u'\r';
            *o++ = u'\n';
            // The "\n" of an existing pair is skipped, so a pair becomes one "\r\n", not two.
            if (u == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        } else {
            *o++ = u;
        }
    }
    return out;
}

// Control characters, tab among them, are not typed; Enter, Backspace and Tab are handled by key
// instead.
bool IsTypable(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    }
    return true;
}

// The keys event() claims for the box in ShortcutOverride, so a window shortcut bound to one of
// them does not take it while the box has the focus.
const QKeySequence::StandardKey kEditingKeys[] = {
    QKeySequence::Undo,          QKeySequence::Redo,
    QKeySequence::Cut,           QKeySequence::Copy,
    QKeySequence::Paste,         QKeySequence::SelectAll,
    QKeySequence::Delete,        QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord, QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord, QKeySequence::MoveToNextLine,
    QKeySequence::MoveToPreviousLine, QKeySequence::MoveToNextPage,
    QKeySequence::MoveToPreviousPage, QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfDocument,
    QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord, QKeySequence::SelectNextLine,
    QKeySequence::SelectPreviousLine, QKeySequence::SelectNextPage,
    QKeySequence::SelectPreviousPage, QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfDocument,
    QKeySequence::SelectEndOfDocument, QKeySequence::InsertParagraphSeparator,
    QKeySequence::InsertLineSeparator, QKeySequence::Backspace,
};

// The tab puts the shortcut in the menu's shortcut column; a key with no binding here, such as
// UnknownKey, shows the text alone.
QString WithShortcut(const QString& text, QKeySequence::StandardKey key) {
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    return keys.isEmpty() ? text : text + QLatin1Char('\t') + keys;
}

}  // namespace

// Scroll bars are off: the box scrolls itself through firstLine_.
EditBox::EditBox(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallEditBoxAccessibility();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Needed for inputMethodEvent and inputMethodQuery to be used, and so for preedit.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setUpFont();
}

EditBox::~EditBox() = default;

// Run at construction and on each font change.
void EditBox::setUpFont() {
    layoutFont_ = font();
    // Without kerning and shaping a line is exactly as wide as the sum of its
    // characters, so wrap points and the glyphs drawn agree.
    layoutFont_.setKerning(false);
    // layoutFont_, not font(), is used by every layout of the box and by the CharWidths that
    // lines_ wraps with.
    layoutFont_.setStyleStrategy(QFont::StyleStrategy(layoutFont_.styleStrategy() | QFont::PreferNoShaping));
    // Chinese comes from a fallback font that is often taller than the primary
    // one: every line gets the height of both.
    QTextLayout probe(QStringLiteral("Ag中"), layoutFont_);
    // The probe is laid out once only to read its line's height and ascent.
    probe.beginLayout();
    QTextLine line = probe.createLine();
    probe.endLayout();
    const QFontMetricsF fm(layoutFont_);
    // At least 1, since fullLinesInView and posAtPoint divide by it.
    lineHeight_ = std::max(1, qCeil(std::max(fm.lineSpacing(), line.height())));
    ascent_ = qCeil(std::max(fm.ascent(), line.ascent()));
    // The top line's offset is saved before the widths change, so rewrapIfNeeded shows the same
    // text at the top after the new wrap.
    if (lines_.isWrapped() && keepTopAt_ < 0) keepTopAt_ = lines_.lineStart(firstLine_);
    widths_ = std::make_shared<CharWidths>(layoutFont_);
    lines_.setWidths(widths_);
    viewport()->update();
}

// ---- the public interface ----

QString EditBox::text() const { return lines_.text(); }

// The old text is only fetched when accessibility is active, for the update event.
void EditBox::setText(const QString& text) {
    const QString old = QAccessible::isActive() ? lines_.text() : QString();
    lines_.setText(text);
    caret_ = anchor_ = 0;
    upstream_ = false;
    goalX_ = -1;
    firstLine_ = 0;
    keepTopAt_ = -1;
    // With followCaret_ false the view stays at the top instead of following the caret.
    followCaret_ = false;
    forgetHistory();
    textWasReplaced();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent ev(this, 0, old, text);
        QAccessible::updateAccessibility(&ev);
    }
}

// The old size is the offset of the insert event sent to accessibility.
void EditBox::appendText(const QString& text) {
    const qsizetype end = lines_.size();
    lines_.append(text);
    caret_ = anchor_ = lines_.size();
    upstream_ = false;
    goalX_ = -1;
    // The caret goes to the end and the next layout scrolls there.
    followCaret_ = true;
    forgetHistory();
    textWasReplaced();
    if (QAccessible::isActive() && !text.isEmpty()) {
        QAccessibleTextInsertEvent ev(this, static_cast<int>(end), text);
        QAccessible::updateAccessibility(&ev);
    }
}

qsizetype EditBox::caretPosition() const { return caret_; }
qsizetype EditBox::selectionStart() const { return std::min(caret_, anchor_); }
qsizetype EditBox::selectionEnd() const { return std::max(caret_, anchor_); }

QString EditBox::selectedText() const {
    return lines_.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

// The caret ends at the far end and the anchor stays at start, so a negative length selects
// backwards.
void EditBox::setSelection(qsizetype start, qsizetype length) {
    const qsizetype size = lines_.size();
    start = std::clamp<qsizetype>(start, 0, size);
    // Written so that a huge length cannot overflow.
    const qsizetype end = length >= 0 ? start + std::min(length, size - start) : start - std::min(-length, start);
    anchor_ = snap(start);
    moveCaret(end, true);
}

// Only fully visible lines count, as fullLinesInView counts them.
bool EditBox::isCaretInView() const {
    ensureLayout();
    const qsizetype line = caretLine();
    return line >= firstLine_ && line < firstLine_ + fullLinesInView();
}

qsizetype EditBox::firstVisibleLine() const {
    ensureLayout();
    return firstLine_;
}

qsizetype EditBox::lineCount() const {
    ensureLayout();
    return lines_.lineCount();
}

qsizetype EditBox::lineStart(qsizetype line) const {
    ensureLayout();
    return lines_.lineStart(line);
}

// The result is in viewport coordinates, one pixel wide and one line tall.
QRect EditBox::caretRect() const {
    ensureLayout();
    const qsizetype line = caretLine();
    qreal x;
    // During composition the caret sits inside the preedit, so the line is laid out with it and
    // the preedit's own cursor added.
    if (preedit_.isEmpty()) {
        x = xOf(line, caret_);
    } else {
        QTextLayout layout;
        prepareLayout(layout, line, true);
        x = layout.lineAt(0).cursorToX(static_cast<int>(caret_ - lines_.lineStart(line)) + preeditCursor_);
    }
    const int y = kMarginTop + static_cast<int>(line - firstLine_) * lineHeight_;
    return QRect(kMarginX + qFloor(x), y, 1, lineHeight_);
}

// The width covers the unit at pos, at least one pixel; a break at the line's end, clipped to the
// line, gets width 1.
QRect EditBox::characterRect(qsizetype pos) const {
    ensureLayout();
    pos = snap(pos);
    const qsizetype line = lines_.lineAt(pos);
    const int x0 = kMarginX + qFloor(xOf(line, pos));
    const int x1 = kMarginX + qCeil(xOf(line, std::min(nextUnit(pos), lines_.lineEnd(line))));
    const int y = kMarginTop + static_cast<int>(line - firstLine_) * lineHeight_;
    return QRect(x0, y, std::max(1, x1 - x0), lineHeight_);
}

// Where a wrapped line ends the offset is the same on both lines; the side is dropped here.
qsizetype EditBox::positionAt(const QPoint& point) const {
    ensureLayout();
    bool upstream = false;
    return posAtPoint(point, &upstream);
}

// ---- wrapping and the view ----

void EditBox::rewrapIfNeeded() const {
    // Const but updates the layout members: the wrap width is the contents width less both
    // margins, at least 1.
    const qreal width = std::max(1, contentsRect().width() - 2 * kMarginX);
    if (width != lines_.wrapWidth()) {
        if (lines_.isWrapped() && keepTopAt_ < 0) keepTopAt_ = lines_.lineStart(firstLine_);
        lines_.setWrapWidth(width);
    }
    if (keepTopAt_ >= 0) {
        // min guards a saved offset past the end of a text that has since shrunk.
        firstLine_ = lines_.lineAt(std::min(keepTopAt_, lines_.size()));
        keepTopAt_ = -1;
    }
}

// Order matters: rewrap first so line numbers are current, then clamp the top line, then follow
// the caret.
void EditBox::ensureLayout() const {
    rewrapIfNeeded();
    firstLine_ = std::clamp<qsizetype>(firstLine_, 0, maxFirstLine());
    if (followCaret_) {
        followCaret_ = false;
        scrollToCaret();
    }
}

// Example: height 50, top margin 1, line height 16 gives 3; a tiny box still counts 1.
int EditBox::fullLinesInView() const {
    return std::max(1, (contentsRect().height() - kMarginTop) / lineHeight_);
}

// The last line may sit at the bottom, not the top: 10 lines with 3 in view give 7.
qsizetype EditBox::maxFirstLine() const {
    return std::max<qsizetype>(0, lines_.lineCount() - fullLinesInView());
}

void EditBox::scrollToCaret() const {
    const qsizetype line = caretLine();
    const int full = fullLinesInView();
    if (line < firstLine_) {
        firstLine_ = line;
    } else if (line >= firstLine_ + full) {
        firstLine_ = line - full + 1;
    }
}

void EditBox::setFirstLine(qsizetype line) {
    ensureLayout();
    firstLine_ = std::clamp<qsizetype>(line, 0, maxFirstLine());
    viewport()->update();
}

// upstream_ picks the earlier line where an offset ends one wrapped line and starts the next.
qsizetype EditBox::caretLine() const { return lines_.lineAt(caret_, upstream_); }

QString EditBox::shownLine(qsizetype line) const {
    const qsizetype start = lines_.lineStart(line);
    QString s = lines_.text().mid(start, lines_.lineEnd(line) - start);
    QChar* p = s.data();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = p[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && p[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate() || c.unicode() == 0x2028 ||
                   c.unicode() == 0x2029) {
            p[i] = CharWidths::shown(c);
        }
    }
    return s;
}

// lines_ already decides the wrap, so the layout is one unwrapped line of huge width; trailing
// spaces count so the caret after them lands right.
void EditBox::prepareLayout(QTextLayout& layout, qsizetype line, bool withPreedit) const {
    layout.setFont(layoutFont_);
    layout.setText(shownLine(line));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    if (withPreedit) {
        // The preedit is shown at the caret without entering the text; offsets after it in this
        // layout are shifted by its length, which caretRect and paintEvent add back through
        // preeditCursor_.
        const int at = static_cast<int>(caret_ - lines_.lineStart(line));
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

// Lays the line out afresh each call; the x is from the line's start, without kMarginX, which
// callers add.
qreal EditBox::xOf(qsizetype line, qsizetype pos) const {
    QTextLayout layout;
    prepareLayout(layout, line, false);
    const qsizetype start = lines_.lineStart(line);
    const qsizetype at = std::clamp<qsizetype>(pos, start, lines_.lineEnd(line)) - start;
    return layout.lineAt(0).cursorToX(static_cast<int>(at));
}

// x is a viewport x; the margin is taken off before asking the layout, and the result is snapped
// so it never falls inside a pair.
qsizetype EditBox::posAtX(qsizetype line, qreal x, bool* upstream) const {
    QTextLayout layout;
    prepareLayout(layout, line, false);
    const qsizetype start = lines_.lineStart(line);
    const qsizetype end = lines_.lineEnd(line);
    const int at = layout.lineAt(0).xToCursor(x - kMarginX, QTextLine::CursorBetweenCharacters);
    const qsizetype pos = snap(std::clamp<qsizetype>(start + at, start, end));
    // The end of a wrapped line is the same offset as the start of the next
    // one; the caret stays on this line.
    *upstream = pos == end && end == lines_.lineNext(line) && line + 1 < lines_.lineCount();
    return pos;
}

qsizetype EditBox::posAtPoint(const QPoint& p, bool* upstream) const {
    // A point above the top margin reads as the row before the first visible one. Example: y 40,
    // margin 1, height 16 gives row 2.
    const int row = p.y() < kMarginTop ? -1 : (p.y() - kMarginTop) / lineHeight_;
    const qsizetype line = std::clamp<qsizetype>(firstLine_ + row, 0, lines_.lineCount() - 1);
    return posAtX(line, p.x(), upstream);
}

// ---- caret units and words ----

qsizetype EditBox::nextUnit(qsizetype pos) const {
    // A "\r\n" or a surrogate pair is one step for the caret.
    const QString& t = lines_.text();
    if (pos >= t.size()) return t.size();
    if (pos + 1 < t.size()) {
        if (t[pos] == QLatin1Char('\r') && t[pos + 1] == QLatin1Char('\n')) return pos + 2;
        if (t[pos].isHighSurrogate() && t[pos + 1].isLowSurrogate()) return pos + 2;
    }
    return pos + 1;
}

// The mirror of nextUnit: a pair ending at pos is stepped over whole.
qsizetype EditBox::previousUnit(qsizetype pos) const {
    const QString& t = lines_.text();
    if (pos <= 0) return 0;
    pos = std::min(pos, t.size());
    if (pos >= 2) {
        if (t[pos - 1] == QLatin1Char('\n') && t[pos - 2] == QLatin1Char('\r')) return pos - 2;
        if (t[pos - 1].isLowSurrogate() && t[pos - 2].isHighSurrogate()) return pos - 2;
    }
    return pos - 1;
}

// An offset inside "\r\n" or a surrogate pair moves back to its start. Example: in "a\r\nb", 2
// becomes 1.
qsizetype EditBox::snap(qsizetype pos) const {
    const QString& t = lines_.text();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    if (pos > 0 && pos < t.size()) {
        if (t[pos] == QLatin1Char('\n') && t[pos - 1] == QLatin1Char('\r')) return pos - 1;
        if (t[pos].isLowSurrogate() && t[pos - 1].isHighSurrogate()) return pos - 1;
    }
    return pos;
}

// A break is a word of its own. Example: in "foo  bar", from 0 the run "foo" ends at 3 and the
// blanks after it at 5.
qsizetype EditBox::nextWord(qsizetype pos) const {
    const QString& t = lines_.text();
    const qsizetype n = t.size();
    if (pos >= n) return n;
    const int cls = ClassOf(t[pos]);
    if (cls == kBreak) {
        pos = nextUnit(pos);
    } else if (cls != kBlank) {
        while (pos < n && ClassOf(t[pos]) == cls) ++pos;
    }
    while (pos < n && ClassOf(t[pos]) == kBlank) ++pos;
    return snap(pos);
}

// Blanks before pos are skipped first, then one break, or one run of a single class.
qsizetype EditBox::previousWord(qsizetype pos) const {
    const QString& t = lines_.text();
    pos = std::min(pos, t.size());
    while (pos > 0 && ClassOf(t[pos - 1]) == kBlank) --pos;
    if (pos == 0) return 0;
    const int cls = ClassOf(t[pos - 1]);
    if (cls == kBreak) return previousUnit(pos);
    while (pos > 0 && ClassOf(t[pos - 1]) == cls) --pos;
    return snap(pos);
}

// At the end of the text or on a break the word before is taken; at the start or right after a
// break, start and end both stay at pos. Example: "ab cd" at 5 gives 3 to 5.
void EditBox::wordAt(qsizetype pos, qsizetype* start, qsizetype* end) const {
    const QString& t = lines_.text();
    *start = *end = pos;
    qsizetype i = pos;
    if (i >= t.size() || IsBreak(t[i])) {
        if (i == 0 || IsBreak(t[i - 1])) return;
        --i;
    }
    const int cls = ClassOf(t[i]);
    qsizetype s = i, e = i;
    while (s > 0 && ClassOf(t[s - 1]) == cls) --s;
    while (e < t.size() && ClassOf(t[e]) == cls) ++e;
    *start = snap(s);
    *end = snap(e);
}

// ---- editing ----

void EditBox::moveCaret(qsizetype pos, bool extend, bool upstream) {
    // Every move clears the vertical goal and ends typing merges, so the next keystroke starts a
    // new undo step; accessibility hears only of real changes.
    const qsizetype oldCaret = caret_, oldAnchor = anchor_;
    caret_ = snap(pos);
    if (!extend) anchor_ = caret_;
    upstream_ = upstream;
    goalX_ = -1;
    mergeTyping_ = false;
    followCaret_ = true;
    restartBlink();
    viewport()->update();
    if (caret_ != oldCaret || anchor_ != oldAnchor) notifyCaret();
}

// goalX_ survives a run of vertical moves, so passing a short line does not lose the column;
// moveCaret clears it, so it is put back afterwards.
void EditBox::moveVertically(qsizetype lines, bool extend) {
    ensureLayout();
    const qsizetype line = caretLine();
    if (goalX_ < 0) goalX_ = kMarginX + xOf(line, caret_);
    const qsizetype target = std::clamp<qsizetype>(line + lines, 0, lines_.lineCount() - 1);
    const qreal goal = goalX_;
    bool upstream = false;
    // On the first or last line the caret stays where it is, keeping its side.
    const qsizetype pos = target == line ? caret_ : posAtX(target, goal, &upstream);
    moveCaret(pos, extend, target == line ? upstream_ : upstream);
    goalX_ = goal;
}

void EditBox::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    update();
}

// Positions and length are clamped into the text; an edit that removes and inserts nothing records
// nothing.
void EditBox::replaceRange(qsizetype pos, qsizetype length, const QString& with, EditKind kind) {
    if (readOnly_) return;
    const QString& t = lines_.text();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    length = std::clamp<qsizetype>(length, 0, t.size() - pos);
    if (length == 0 && with.isEmpty()) return;
    const QString removed = t.mid(pos, length);

    bool merged = false;
    // Typing joins the last step when it continues right after its insertion, Backspace when its
    // removal ends at the last step's start, Delete when it removes at the same position. Example:
    // "a" typed at 5, then "b" at 6, is one step inserting "ab".
    if (mergeTyping_ && !undo_.empty() && undo_.back().kind == kind) {
        Edit& last = undo_.back();
        if (kind == EditKind::Typing && length == 0 && last.pos + last.inserted.size() == pos) {
            last.inserted += with;
            merged = true;
        } else if (kind == EditKind::Backspace && with.isEmpty() && last.inserted.isEmpty() &&
                   pos + length == last.pos) {
            last.removed.prepend(removed);
            last.pos = pos;
            merged = true;
        } else if (kind == EditKind::Delete && with.isEmpty() && last.inserted.isEmpty() && pos == last.pos) {
            last.removed.append(removed);
            merged = true;
        }
    }
    // A new step keeps the caret and anchor from before, which undo restores.
    if (!merged) undo_.push_back({pos, removed, with, caret_, anchor_, kind});
    // Any edit ends the redo history.
    redo_.clear();

    lines_.replace(pos, length, with);
    // The replace may leave wrap points that are only guesses; settleLater puts them right later.
    settleLater();
    caret_ = anchor_ = pos + with.size();
    upstream_ = false;
    goalX_ = -1;
    // Other edits, such as pastes and word deletes, are never joined by the next one.
    mergeTyping_ = kind != EditKind::Other;
    followCaret_ = true;
    restartBlink();
    viewport()->update();
    emit textChanged();
    if (QAccessible::isActive()) {
        // The event reports a removal, an insertion or a replacement, to match what changed.
        if (with.isEmpty()) {
            QAccessibleTextRemoveEvent ev(this, static_cast<int>(pos), removed);
            QAccessible::updateAccessibility(&ev);
        } else if (removed.isEmpty()) {
            QAccessibleTextInsertEvent ev(this, static_cast<int>(pos), with);
            QAccessible::updateAccessibility(&ev);
        } else {
            QAccessibleTextUpdateEvent ev(this, static_cast<int>(pos), removed, with);
            QAccessible::updateAccessibility(&ev);
        }
        notifyCaret();
    }
}

void EditBox::insertTyped(const QString& s, EditKind kind) {
    replaceRange(selectionStart(), selectionEnd() - selectionStart(), s, kind);
}

// Wrap points that an edit left as guesses are put right in spare time, a
// slice at a time, so that the keystroke itself stays quick.
void EditBox::settleLater() {
    // A 0 ms timer fires when the event loop is idle; timerEvent settles one slice per tick and
    // stops it when done.
    if (!lines_.isSettled() && !settleTimer_.isActive()) settleTimer_.start(0, this);
}

void EditBox::forgetHistory() {
    undo_.clear();
    redo_.clear();
    mergeTyping_ = false;
}

// The caret shows at once if the box has the focus, but the blink phase is not reset.
void EditBox::textWasReplaced() {
    // No timer restart here: the window may append a listing three characters
    // at a time, millions of times in a row.
    caretOn_ = focused_;
    viewport()->update();
    emit textChanged();
}

// The step's inserted text is swapped back for its removed text; caret and anchor are clamped, in
// case the size differs.
void EditBox::undo() {
    if (readOnly_ || undo_.empty()) return;
    Edit e = std::move(undo_.back());
    undo_.pop_back();
    lines_.replace(e.pos, e.inserted.size(), e.removed);
    settleLater();
    caret_ = std::clamp<qsizetype>(e.caretBefore, 0, lines_.size());
    anchor_ = std::clamp<qsizetype>(e.anchorBefore, 0, lines_.size());
    redo_.push_back(std::move(e));
    afterHistoryStep();
}

// The caret lands after the re-inserted text, with no selection.
void EditBox::redo() {
    if (readOnly_ || redo_.empty()) return;
    Edit e = std::move(redo_.back());
    redo_.pop_back();
    lines_.replace(e.pos, e.removed.size(), e.inserted);
    settleLater();
    caret_ = anchor_ = std::min(e.pos + e.inserted.size(), lines_.size());
    undo_.push_back(std::move(e));
    afterHistoryStep();
}

// After an undo or redo: no typing merges into the step, and the caret is brought into view.
void EditBox::afterHistoryStep() {
    upstream_ = false;
    goalX_ = -1;
    mergeTyping_ = false;
    followCaret_ = true;
    textWasReplaced();
    notifyCaret();
}

void EditBox::copy() const {
    if (!hasSelection()) return;
    // Other programs on this desktop expect "\n" breaks; pasting turns them back.
    QString s = selectedText();
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QGuiApplication::clipboard()->setText(s);
}

// Copied first, so the clipboard holds the text before it is removed.
void EditBox::cut() {
    if (!hasSelection()) return;
    copy();
    deleteSelection();
}

// Line breaks are made "\r\n" before inserting; a paste is an Other edit, so nothing merges into
// it.
void EditBox::paste() {
    const QString s = QGuiApplication::clipboard()->text();
    if (!s.isEmpty()) insertTyped(WithCrLf(s), EditKind::Other);
}

void EditBox::deleteSelection() {
    if (hasSelection()) insertTyped(QString(), EditKind::Other);
}

void EditBox::selectAll() {
    // The anchor is set before the move, which extends from it to the end.
    anchor_ = 0;
    moveCaret(lines_.size(), true);
}

void EditBox::copyToSelectionClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only on platforms with a selection clipboard.
    if (hasSelection() && clipboard->supportsSelection()) {
        QString s = selectedText();
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        clipboard->setText(s, QClipboard::Selection);
    }
}

// Each phase of the blink is half the flash time; a flash time under 2 leaves the caret on without
// blinking.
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

// A selection is reported as a selection event with the caret in it, otherwise as a plain caret
// move.
void EditBox::notifyCaret() {
    if (!QAccessible::isActive()) return;
    if (hasSelection()) {
        QAccessibleTextSelectionEvent sel(this, static_cast<int>(selectionStart()), static_cast<int>(selectionEnd()));
        sel.setCursorPosition(static_cast<int>(caret_));
        QAccessible::updateAccessibility(&sel);
    } else {
        QAccessibleTextCursorEvent ev(this, static_cast<int>(caret_));
        QAccessible::updateAccessibility(&ev);
    }
}

// ---- events ----

bool EditBox::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys that edit text belong to the box, not to shortcuts of the window.
        auto* k = static_cast<QKeyEvent*>(e);
        // Alt, Ctrl or Meta makes a key a possible window shortcut unless it is one of
        // kEditingKeys.
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        bool mine = plain && IsTypable(k->text());
        for (QKeySequence::StandardKey key : kEditingKeys) mine = mine || k->matches(key);
        if (mine) {
            // Accepting the override makes Qt deliver the key as a key press to the box.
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

// Returns false for keys it does not use, which keyPressEvent then ignores so they go on to the
// parent.
bool EditBox::handleKey(QKeyEvent* e) {
    // Tab moves the focus; the window decides where to.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return false;
    ensureLayout();
    // Each row pairs a move with its selecting form; the second column is matched as extend.
    const QKeySequence::StandardKey moves[][2] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
    };
    for (int m = 0; m < int(std::size(moves)); ++m) {
        for (int extendIt = 0; extendIt < 2; ++extendIt) {
            if (!e->matches(moves[m][extendIt])) continue;
            const bool extend = extendIt == 1;
            const qsizetype line = caretLine();
            switch (moves[m][0]) {
            case QKeySequence::MoveToNextChar:
                // Without Shift a selection collapses to its end, not one unit past it; the
                // previous-char case does the same toward its start.
                moveCaret(hasSelection() && !extend ? selectionEnd() : nextUnit(caret_), extend);
                break;
            case QKeySequence::MoveToPreviousChar:
                moveCaret(hasSelection() && !extend ? selectionStart() : previousUnit(caret_), extend);
                break;
            case QKeySequence::MoveToNextWord: moveCaret(nextWord(caret_), extend); break;
            case QKeySequence::MoveToPreviousWord: moveCaret(previousWord(caret_), extend); break;
            case QKeySequence::MoveToNextLine: moveVertically(1, extend); break;
            case QKeySequence::MoveToPreviousLine: moveVertically(-1, extend); break;
            case QKeySequence::MoveToNextPage:
            case QKeySequence::MoveToPreviousPage: {
                // The page turns with the caret, which keeps its place in the view.
                const qsizetype page = moves[m][0] == QKeySequence::MoveToNextPage ? fullLinesInView() : -fullLinesInView();
                // The view turns first and the caret moves the same number of lines, so it keeps
                // its row on screen.
                setFirstLine(firstLine_ + page);
                moveVertically(page, extend);
                break;
            }
            case QKeySequence::MoveToStartOfLine: moveCaret(lines_.lineStart(line), extend); break;
            case QKeySequence::MoveToEndOfLine: {
                const qsizetype end = lines_.lineEnd(line);
                // The end of a wrapped line without a break is taken on the upstream side, so the
                // caret stays at that line's end.
                moveCaret(end, extend, end == lines_.lineNext(line) && line + 1 < lines_.lineCount());
                break;
            }
            case QKeySequence::MoveToStartOfDocument: moveCaret(0, extend); break;
            case QKeySequence::MoveToEndOfDocument: moveCaret(lines_.size(), extend); break;
            default: break;
            }
            return true;
        }
    }

    if (e->matches(QKeySequence::Undo)) {
        undo();
    } else if (e->matches(QKeySequence::Redo)) {
        redo();
    } else if (e->matches(QKeySequence::Cut)) {
        cut();
    } else if (e->matches(QKeySequence::Copy)) {
        copy();
    } else if (e->matches(QKeySequence::Paste)) {
        paste();
    } else if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            const qsizetype from = previousWord(caret_);
            replaceRange(from, caret_ - from, QString(), EditKind::Other);
        }
    } else if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            replaceRange(caret_, nextWord(caret_) - caret_, QString(), EditKind::Other);
        }
    } else if (e->matches(QKeySequence::Delete)) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            replaceRange(caret_, nextUnit(caret_) - caret_, QString(), EditKind::Delete);
        }
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        if (hasSelection()) {
            deleteSelection();
        } else {
            const qsizetype from = previousUnit(caret_);
            replaceRange(from, caret_ - from, QString(), EditKind::Backspace);
        }
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Enter inserts one "\r\n", the box's line break.
        insertTyped(QStringLiteral("\r\n"));
    } else if (!(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && IsTypable(e->text())) {
        insertTyped(e->text());
    } else {
        return false;
    }
    return true;
}

void EditBox::inputMethodEvent(QInputMethodEvent* e) {
    ensureLayout();
    // A commit or a replacement changes the text; a preedit alone does not.
    const bool commits = !e->commitString().isEmpty() || e->replacementLength() > 0;
    if (commits) {
        if (e->replacementLength() > 0 && !hasSelection()) {
            // The replacement start is relative to the caret, clamped into the text.
            const qsizetype from = std::clamp<qsizetype>(caret_ + e->replacementStart(), 0, lines_.size());
            replaceRange(from, e->replacementLength(), e->commitString(), EditKind::Typing);
        } else {
            insertTyped(e->commitString());
        }
    } else if (!e->preeditString().isEmpty() && hasSelection()) {
        // Composing replaces the selection, as typing would.
        deleteSelection();
    }
    // A new preedit replaces the old one; its cursor defaults to its end.
    preedit_ = e->preeditString();
    preeditCursor_ = static_cast<int>(preedit_.size());
    preeditCursorVisible_ = true;
    for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
            // A cursor attribute of length 0 hides the caret inside the preedit.
            preeditCursorVisible_ = a.length != 0;
        } else if (a.type == QInputMethodEvent::Selection && preedit_.isEmpty()) {
            // Selection positions are relative to the caret's line, the same base inputMethodQuery
            // reports.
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
        ensureLayout();
        return lines_.lineStart(caretLine());
    };
    auto lineText = [&] {
        ensureLayout();
        const qsizetype line = caretLine();
        const qsizetype start = lines_.lineStart(line);
        return lines_.text().mid(start, lines_.lineEnd(line) - start);
    };
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImReadOnly: return false;
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImInputItemClipRectangle: return QRectF(viewport()->geometry());
    // The caret, relative to its line start.
    case Qt::ImCursorPosition: return static_cast<int>(caret_ - base());
    case Qt::ImAnchorPosition: {
        const qsizetype b = base();
        // The anchor may lie on another line, so it is clamped into the caret's line.
        return static_cast<int>(std::clamp<qsizetype>(anchor_ - b, 0, lineText().size()));
    }
    case Qt::ImAbsolutePosition: return static_cast<qlonglong>(caret_);
    case Qt::ImSurroundingText: return lineText();
    // The text before the caret on its line.
    case Qt::ImTextBeforeCursor: return lineText().left(caret_ - base());
    case Qt::ImTextAfterCursor: return lineText().mid(caret_ - base());
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImMaximumTextLength: return QVariant();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Draws each visible line with its part of the selection, a block for a selected break and the
// caret; lines below the viewport or past the last line are not laid out.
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

    int y = kMarginTop;
    for (qsizetype line = firstLine_; y < height && lines_.hasLine(line); ++line, y += lineHeight_) {
        const bool preeditHere = line == caretAt && !preedit_.isEmpty();
        QTextLayout layout;
        prepareLayout(layout, line, preeditHere);
        const QTextLine tl = layout.lineAt(0);
        const qsizetype start = lines_.lineStart(line);
        const qsizetype end = lines_.lineEnd(line);
        QList<QTextLayout::FormatRange> selections;
        // The selection overlaps this line; the end test is inclusive so a selection starting at a
        // line's end still reaches the break block.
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
        // Lines share ascent_, so a line whose layout ascent is smaller is moved down to the
        // common baseline.
        const QPointF at(kMarginX, y + ascent_ - tl.ascent());
        layout.draw(&p, at, selections);
        // The block is drawn only when the selection runs past this line and the line ends with a
        // real break, not a wrap.
        if (showSelection && s0 <= end && s1 > end && lines_.endsWithBreak(line)) {
            // A selected line break shows as a narrow block after the line.
            const qreal x = kMarginX + tl.cursorToX(static_cast<int>(end - start));
            const qreal w = std::max<qreal>(2, QFontMetricsF(layoutFont_).horizontalAdvance(QLatin1Char(' ')));
            p.fillRect(QRectF(x, y, w, lineHeight_), palette().brush(QPalette::Highlight));
        }
        if (line == caretAt && focused_ && caretOn_ && (!preeditHere || preeditCursorVisible_)) {
            const int offset = static_cast<int>(caret_ - start) + (preeditHere ? preeditCursor_ : 0);
            const qreal x = kMarginX + tl.cursorToX(offset);
            p.fillRect(QRectF(qFloor(x), y, 1, lineHeight_), textColor);
        }
    }
}

void EditBox::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    viewport()->update();
}

// A font change re-measures line height and widths; style, palette or enabled changes only
// repaint.
void EditBox::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        setUpFont();
    } else if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange ||
               e->type() == QEvent::EnabledChange) {
        viewport()->update();
    }
}

void EditBox::mousePressEvent(QMouseEvent* e) {
    ensureLayout();
    bool upstream = false;
    const qsizetype pos = posAtPoint(e->position().toPoint(), &upstream);
    if (e->button() == Qt::LeftButton) {
        // Shift extends the selection from the anchor; the drag then moves the caret from here.
        moveCaret(pos, e->modifiers() & Qt::ShiftModifier, upstream);
        dragging_ = true;
        dragPoint_ = e->position().toPoint();
        e->accept();
    } else if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        const QString s = QGuiApplication::clipboard()->text(QClipboard::Selection);
        // The caret moves to the click before the selection clipboard is pasted there.
        moveCaret(pos, false, upstream);
        if (!s.isEmpty()) insertTyped(WithCrLf(s), EditKind::Other);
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
    // The point is clamped into the last full row, so dragging below the edge selects only text
    // that is in view.
    inside.setY(std::clamp(inside.y(), 0, std::max(0, kMarginTop + fullLinesInView() * lineHeight_ - 1)));
    bool upstream = false;
    const qsizetype pos = posAtPoint(inside, &upstream);
    moveCaret(pos, true, upstream);
}

void EditBox::mouseReleaseEvent(QMouseEvent* e) {
    // A drag ending puts its selection on the selection clipboard.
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
    wordAt(pos, &start, &end);
    // Anchor at the word's start and caret at its end; dragging_ lets a following move extend from
    // that start.
    moveCaret(start, false);
    moveCaret(end, true);
    dragging_ = true;
    copyToSelectionClipboard();
}

void EditBox::wheelEvent(QWheelEvent* e) {
    // One notch is 120 units, and smaller deltas are dropped. Example: 240 with 3 lines a notch
    // moves the view up 6 lines.
    const int steps = e->angleDelta().y() / 120;
    if (steps == 0) return;
    setFirstLine(firstLine_ - steps * QApplication::wheelScrollLines());
    e->accept();
}

QMenu* EditBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    // Enabled states are read once, as things stand when the menu is made.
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
    // Select All is enabled only when there is text and it is not all selected.
    add("select-all", tr("Select All"), QKeySequence::SelectAll,
        lines_.size() > 0 && selectionEnd() - selectionStart() < lines_.size(), &EditBox::selectAll);
    return menu;
}

void EditBox::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // The menu deletes itself when closed, since nothing else frees it.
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
        // Wrap points are settled one slice at a time, and the timer stops when none are left.
        lines_.settle(20000);
        if (lines_.isSettled()) settleTimer_.stop();
    } else if (e->timerId() == dragTimer_.timerId()) {
        ensureLayout();
        // Every tick scrolls one line toward the edge passed and moves the caret to the top row or
        // to the last full row.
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

// The Qt edit box's drawing: its font, the lines the view lists as QTextLayout lays them out,
// and the rectangles that screen readers and input methods ask for.
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "qt/edit_box.h"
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
    double codePointWidth(char32_t c) const override { return metrics_.horizontalAdvance(QString::fromUcs4(&c, 1)); }

private:
    QFontMetricsF metrics_;
};

}  // namespace

// The margins are the same for every box, so the origin is static; drawing and inText both shift
// by it.
QPoint EditBox::textOrigin() { return QPoint(kMarginX, kMarginTop); }

void EditBox::fitView() {
    const QRect r = contentsRect();
    // Both side margins come off the width, which stays at least 1 so that a box narrower than its
    // margins still gives the controller a positive wrap width. Only the top margin comes off the
    // height.
    ctl_.setTextArea(std::max(1, r.width() - 2 * kMarginX), r.height() - kMarginTop);
}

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
    ascent_ = qCeil(std::max(fm.ascent(), line.ascent()));
    // Widths are measured one character at a time with the same unkerned, unshaped font the
    // layouts use. This lets the controller wrap lines from sums of widths without laying any of
    // them out.
    widths_ = std::make_shared<CharWidths>(std::make_shared<FontMeasure>(layoutFont_));
    ctl_.setWidths(widths_, qCeil(std::max(fm.lineSpacing(), line.height())));
}

void EditBox::prepareLayout(QTextLayout& layout, qsizetype line, bool withPreedit) const {
    layout.setFont(layoutFont_);
    // Each layout holds one wrapped line, as the controller shows it, and nothing more.
    layout.setText(ToQString(ctl_.shownLine(line)));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // While composing, the input method's preedit string is put in at the caret's place in this
    // line and underlined. It lives only in this layout and not in the text.
    if (withPreedit) {
        const int at = static_cast<int>(model().caret() - lines().lineStart(line));
        const QString preedit = ToQString(ctl_.preedit());
        layout.setPreeditArea(at, preedit);
        QTextLayout::FormatRange underline;
        underline.start = at;
        underline.length = static_cast<int>(preedit.size());
        underline.format.setFontUnderline(true);
        layout.setFormats({underline});
    }
    layout.beginLayout();
    QTextLine l = layout.createLine();
    // The controller has already wrapped the text, so the single line gets a width Qt will never
    // wrap at.
    l.setLineWidth(1e9);
    l.setPosition(QPointF(0, 0));
    layout.endLayout();
}

double EditBox::LayoutGeometry::xOf(Offset line, Offset pos) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    const EditBoxLines& lines = box_.lines();
    const qsizetype start = lines.lineStart(line);
    // Positions outside the line are clamped to its ends, so a position on a later line gives the
    // x of this line's end.
    const qsizetype at = std::clamp<qsizetype>(pos, start, lines.lineEnd(line)) - start;
    return layout.lineAt(0).cursorToX(static_cast<int>(at));
}

Offset EditBox::LayoutGeometry::offsetAtX(Offset line, double x) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    // xToCursor counts within the line, and adding the line's start turns that into an offset into
    // the text.
    return box_.lines().lineStart(line) + layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
}

QRect EditBox::caretRect() const {
    double x;
    int y;
    ctl_.caretPoint(&x, &y);
    // During composition the caret stands inside the preedit, so its x comes from a layout that
    // includes the preedit, at the caret's offset plus the cursor within the preedit.
    if (!ctl_.preedit().empty()) {
        const qsizetype line = model().caretLine();
        QTextLayout layout;
        prepareLayout(layout, line, true);
        x = layout.lineAt(0).cursorToX(static_cast<int>(model().caret() - lines().lineStart(line)) + ctl_.preeditCursor());
    }
    // The caret is one pixel wide and one line tall, with its x floored to a whole pixel as
    // paintEvent draws it.
    return QRect(kMarginX + qFloor(x), kMarginTop + y, 1, ctl_.lineHeight());
}

QRect EditBox::characterRect(qsizetype pos) const {
    pos = model().snap(pos);
    double x0, x1;
    int y, y1;
    ctl_.pointOf(pos, false, &x0, &y);
    // The character's end, on its line even where the line wraps after it.
    ctl_.pointOf(std::min(model().nextUnit(pos), lines().lineEnd(lines().lineAt(pos))), true, &x1, &y1);
    const int left = kMarginX + qFloor(x0);
    // The width is at least 1, so a position whose end has the same x still gets a visible
    // rectangle.
    return QRect(left, kMarginTop + y, std::max(1, kMarginX + qCeil(x1) - left), ctl_.lineHeight());
}

QColor EditBox::linkedColor() const {
    const QColor a = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor b = palette().color(QPalette::Active, QPalette::Base);
    // A channel-by-channel average: a highlight of (0, 120, 215) on a white base of (255, 255,
    // 255) gives (127, 187, 235).
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void EditBox::paintEvent(QPaintEvent*) {
    // The view is settled before drawing, so the lines painted are the ones the getters report.
    ctl_.settleView();
    QPainter p(viewport());
    const QColor textColor = palette().color(QPalette::Text);
    p.setPen(textColor);
    const int height = viewport()->height(), lineHeight = ctl_.lineHeight();
    const EditBoxModel& m = model();
    const qsizetype caretAt = m.caretLine();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const QColor linkedBack = linkedColor();
    QTextCharFormat linked;
    linked.setBackground(linkedBack);
    // A line break has no glyph, so a selected or linked break is marked with a filled box as wide
    // as a space, and never narrower than 2 pixels.
    const qreal breakWidth = std::max<qreal>(2, QFontMetricsF(layoutFont_).horizontalAdvance(QLatin1Char(' ')));

    int y = kMarginTop;
    // Only the listed lines are laid out, from the view's first line down, one line height apart,
    // until the viewport is full or the lines run out.
    for (qsizetype line = ctl_.view().firstLine(); y < height && lines().hasLine(line); ++line, y += lineHeight) {
        const bool preeditHere = line == caretAt && !ctl_.preedit().empty();
        QTextLayout layout;
        prepareLayout(layout, line, preeditHere);
        const QTextLine tl = layout.lineAt(0);
        const qsizetype start = lines().lineStart(line);
        EditController::Highlight highlights[2];
        const int n = ctl_.highlightsOf(line, highlights);
        QList<QTextLayout::FormatRange> ranges;
        for (int i = 0; i < n; ++i) {
            const EditController::Highlight& h = highlights[i];
            if (h.to > h.from) {
                ranges.append({static_cast<int>(h.from), static_cast<int>(h.to - h.from), h.selected ? selected : linked});
            }
        }
        // Glyphs are placed so that every line's baseline sits ascent_ below its top, even when
        // its own layout has a smaller ascent.
        layout.draw(&p, QPointF(kMarginX, y + ascent_ - tl.ascent()), ranges);
        for (int i = 0; i < n; ++i) {
            if (!highlights[i].lineBreak) continue;
            // The break mark starts at the x of the line's end, right after its last character.
            const qreal x = kMarginX + tl.cursorToX(static_cast<int>(lines().lineEnd(line) - start));
            p.fillRect(QRectF(x, y, breakWidth, lineHeight),
                       highlights[i].selected ? palette().brush(QPalette::Highlight) : QBrush(linkedBack));
        }
        // The caret shows only on its own line, while the box has focus and the blink is on.
        // During composition it shows only if the input method wants its cursor visible.
        if (line == caretAt && ctl_.isFocused() && caretOn_ && (!preeditHere || ctl_.isPreeditCursorVisible())) {
            const int offset = static_cast<int>(m.caret() - start) + (preeditHere ? ctl_.preeditCursor() : 0);
            const qreal x = kMarginX + tl.cursorToX(offset);
            p.fillRect(QRectF(qFloor(x), y, 1, lineHeight), textColor);
        }
    }
}

}  // namespace marvek

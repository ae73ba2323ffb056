// The Qt edit box's drawing: its font, the lines the view lists as QTextLayout lays them out,
// and the rectangles that screen readers and input methods ask for.
#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "editing/control_pictures.h"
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

QPoint EditBox::textOrigin() { return QPoint(kMarginX, kMarginTop); }

void EditBox::fitView() {
    const QRect r = contentsRect();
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
    widths_ = std::make_shared<CharWidths>(std::make_shared<FontMeasure>(layoutFont_));
    ctl_.setWidths(widths_, qCeil(std::max(fm.lineSpacing(), line.height())));
}

QString EditBox::shownLine(qsizetype line) const {
    const qsizetype start = lines().lineStart(line);
    QString s = ToQString(std::u16string_view(lines().text()).substr(start, lines().lineEnd(line) - start));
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
    l.setLineWidth(1e9);
    l.setPosition(QPointF(0, 0));
    layout.endLayout();
}

double EditBox::LayoutGeometry::xOf(Offset line, Offset pos) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    const EditBoxLines& lines = box_.lines();
    const qsizetype start = lines.lineStart(line);
    const qsizetype at = std::clamp<qsizetype>(pos, start, lines.lineEnd(line)) - start;
    return layout.lineAt(0).cursorToX(static_cast<int>(at));
}

Offset EditBox::LayoutGeometry::offsetAtX(Offset line, double x) const {
    QTextLayout layout;
    box_.prepareLayout(layout, line, false);
    return box_.lines().lineStart(line) + layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
}

QRect EditBox::caretRect() const {
    const qsizetype top = ctl_.topLine();
    const qsizetype line = model().caretLine();
    const qsizetype caret = model().caret();
    qreal x;
    if (ctl_.preedit().empty()) {
        x = geometry_.xOf(line, caret);
    } else {
        QTextLayout layout;
        prepareLayout(layout, line, true);
        x = layout.lineAt(0).cursorToX(static_cast<int>(caret - lines().lineStart(line)) + ctl_.preeditCursor());
    }
    const int y = kMarginTop + static_cast<int>(line - top) * ctl_.lineHeight();
    return QRect(kMarginX + qFloor(x), y, 1, ctl_.lineHeight());
}

QRect EditBox::characterRect(qsizetype pos) const {
    const qsizetype top = ctl_.topLine();
    pos = model().snap(pos);
    const qsizetype line = lines().lineAt(pos);
    const int x0 = kMarginX + qFloor(geometry_.xOf(line, pos));
    const int x1 = kMarginX + qCeil(geometry_.xOf(line, std::min(model().nextUnit(pos), lines().lineEnd(line))));
    const int y = kMarginTop + static_cast<int>(line - top) * ctl_.lineHeight();
    return QRect(x0, y, std::max(1, x1 - x0), ctl_.lineHeight());
}

QColor EditBox::linkedColor() const {
    const QColor a = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor b = palette().color(QPalette::Active, QPalette::Base);
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void EditBox::paintEvent(QPaintEvent*) {
    ctl_.settleView();
    QPainter p(viewport());
    const QColor textColor = palette().color(QPalette::Text);
    p.setPen(textColor);
    const int height = viewport()->height(), lineHeight = ctl_.lineHeight();
    const EditBoxModel& m = model();
    const qsizetype caretAt = m.caretLine();
    const bool showSelection = ctl_.showsSelection();
    const qsizetype s0 = m.selectionStart(), s1 = m.selectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const qsizetype l0 = std::min(ctl_.linkedStart(), m.size()), l1 = std::min(ctl_.linkedEnd(), m.size());
    const QColor linkedBack = linkedColor();
    QTextCharFormat linked;
    linked.setBackground(linkedBack);

    int y = kMarginTop;
    for (qsizetype line = ctl_.view().firstLine(); y < height && lines().hasLine(line); ++line, y += lineHeight) {
        const bool preeditHere = line == caretAt && !ctl_.preedit().empty();
        QTextLayout layout;
        prepareLayout(layout, line, preeditHere);
        const QTextLine tl = layout.lineAt(0);
        const qsizetype start = lines().lineStart(line);
        const qsizetype end = lines().lineEnd(line);
        QList<QTextLayout::FormatRange> selections;
        // The linked highlight first, so that the selection draws over it.
        auto highlight = [&](qsizetype a, qsizetype b, const QTextCharFormat& format) {
            const qsizetype from = std::max(a, start), to = std::min(b, end);
            if (to > from) selections.append({static_cast<int>(from - start), static_cast<int>(to - from), format});
        };
        if (l1 > l0) highlight(l0, l1, linked);
        if (showSelection) highlight(s0, s1, selected);
        const QPointF at(kMarginX, y + ascent_ - tl.ascent());
        layout.draw(&p, at, selections);
        const bool selectedBreak = showSelection && s0 <= end && s1 > end;
        if ((selectedBreak || (l0 <= end && l1 > end)) && lines().endsWithBreak(line)) {
            // A selected or linked line break shows as a narrow block after the line.
            const qreal x = kMarginX + tl.cursorToX(static_cast<int>(end - start));
            const qreal w = std::max<qreal>(2, QFontMetricsF(layoutFont_).horizontalAdvance(QLatin1Char(' ')));
            p.fillRect(QRectF(x, y, w, lineHeight), selectedBreak ? palette().brush(QPalette::Highlight) : QBrush(linkedBack));
        }
        if (line == caretAt && ctl_.isFocused() && caretOn_ && (!preeditHere || ctl_.isPreeditCursorVisible())) {
            const int offset = static_cast<int>(m.caret() - start) + (preeditHere ? ctl_.preeditCursor() : 0);
            const qreal x = kMarginX + tl.cursorToX(offset);
            p.fillRect(QRectF(qFloor(x), y, 1, lineHeight), textColor);
        }
    }
}

}  // namespace marvek

#include "qt/push_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

namespace marvek {
namespace {

// Breaks the text into lines of at most the width: at spaces where it can, anywhere in a word
// longer than a line.
QString WrappedText(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        QString piece = text.mid(line.textStart(), line.textLength());
        while (piece.size() > 1 && piece.back().isSpace()) piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
}

QRect PushButton::textRect() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

bool PushButton::wrapsText() const {
    return fontMetrics().horizontalAdvance(text()) > textRect().width();
}

void PushButton::paintEvent(QPaintEvent*) {
    // The style draws face and text as for any button; a text too wide for one line reaches it
    // already broken into lines, which every style centres line by line.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    if (wrapsText()) opt.text = WrappedText(opt.text, font(), textRect().width());
    p.drawControl(QStyle::CE_PushButton, opt);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // Enter is the window's to handle; a button itself does nothing with it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Only Tab and Shift+Tab move the focus; the toolkit's button would move it on the arrows.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->ignore();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

}  // namespace marvek

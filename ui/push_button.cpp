#include "ui/push_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace marvek {
namespace {
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextShowMnemonic;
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

void PushButton::paintEvent(QPaintEvent* event) {
    if (!wrapsText()) {
        QPushButton::paintEvent(event);  // the style draws face and text
        return;
    }
    // The style draws the face without text; the text follows, wrapped and centred, shifted
    // as the style shifts it while pressed.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString label = opt.text;
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    if (opt.state & (QStyle::State_Sunken | QStyle::State_On))
        r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                    style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
    p.drawItemText(r, kTextFlags | Qt::TextWordWrap, opt.palette, isEnabled(), label, QPalette::ButtonText);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    // Enter is the window's to handle; a button itself does nothing with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace marvek

/*
 * Keeps a bar of panes docked at the bottom of its parent. addPane stores each pane and, while the
 * list stays within kMaxPanes, takes the right edges from PaneRightEdges and leaves simple mode.
 * paneRect turns those edges into rectangles clipped to the bar's width, and painting, tooltips
 * and the screen reader text all go through it, so a pane with an empty rectangle is neither
 * drawn, tipped nor read. A non-empty notice stands in for the first pane's text and tip. The
 * accessibility factory is installed on the first construction.
 */
#include "qt/status_bar.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>
#include <algorithm>

#include "qt/code_page.h"
#include "window/status_panes.h"

namespace marvek {
namespace {
constexpr int kTopBorder = 2;  // gap above the panes
constexpr int kPaneGap = 2;    // between two panes
// Text starts this far inside the pane; painting and eliding use the same adjusted rectangle.
constexpr int kTextIndent = 3;

// A screen reader hears a status bar and reads the texts of its shown panes as the bar's text
// (a read-only text: no caret, no selection).
class StatusBarAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override {
        // Only the Value role carries the panes' text; name and other roles come from the widget.
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        return shownText();
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // Without this cast, screen readers would not find the text interface.
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTextInterface
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    // There is no selection and no caret: every setter does nothing and every position reads 0.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString t = shownText();
        // Offsets are clamped to the text: for "ab cd", (-3, 99) gives the whole text and (4, 2)
        // gives "".
        const qsizetype from = std::clamp<qsizetype>(startOffset, 0, t.size());
        const qsizetype to = std::clamp<qsizetype>(endOffset, from, t.size());
        return t.mid(from, to - from);
    }
    int characterCount() const override { return static_cast<int>(shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    // For shown panes "A" and "B" this gives "A B". In simple mode every rectangle is empty, so
    // the result is empty.
    QString shownText() const {
        const auto* bar = static_cast<const StatusBar*>(widget());
        QStringList texts;
        for (int i = 0; i < bar->paneCount(); ++i)
            if (!bar->paneRect(i).isEmpty()) texts << bar->shownText(i);
        return texts.join(QLatin1Char(' '));
    }
};

QAccessibleInterface* MakeStatusBarAccessible(const QString& key, QObject* object) {
    // Any other class key or object gives null.
    if (key == QLatin1String("marvek::StatusBar")) {
        if (auto* bar = qobject_cast<StatusBar*>(object)) return new StatusBarAccessible(bar);
    }
    return nullptr;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    // The static's initializer runs once per process, so the factory is installed only once; the
    // comma makes the expression true.
    static const bool accessible = (QAccessible::installFactory(&MakeStatusBarAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

// For a font 16 pixels high: 16 + 4 + 4 = 24. The bar is never below 20.
int StatusBar::barHeight() const { return qMax(20, fontMetrics().height() + 2 * kTopBorder + 4); }

QSize StatusBar::sizeHint() const { return {parentWidget() ? parentWidget()->width() : 289, barHeight()}; }

void StatusBar::dock() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const int h = barHeight();
    setGeometry(0, parent->height() - h, parent->width(), h);
}

// The pane is stored even beyond kMaxPanes, but then the edges and shown count stay as they were,
// so it is never drawn.
std::int32_t StatusBar::addPane(const StatusPane& pane) {
    const auto index = static_cast<std::int32_t>(panes_.size());
    panes_.push_back(pane);

    std::vector<std::int32_t> edges = PaneRightEdges(panes_);
    // A refused list leaves the bar in the mode it was in, showing what it showed.
    if (panes_.size() <= static_cast<std::size_t>(kMaxPanes)) {
        simple_ = false;
        rightEdges_ = std::move(edges);
        shownPanes_ = static_cast<int>(panes_.size());
    }
    update();
    return index;
}

void StatusBar::setPaneText(int index, const QString& text) {
    // An unchanged text returns here, with no repaint and no accessibility event.
    if (index < 0 || index >= paneCount() || panes_[static_cast<std::size_t>(index)].text == text) return;
    panes_[static_cast<std::size_t>(index)].text = text;
    update();
    // When a notice covers pane 0, its shown text has not changed, so there is nothing to
    // announce.
    if (index == 0 && notice_.isEmpty() && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, shownText(0));
        QAccessible::updateAccessibility(&changed);
    }
}

void StatusBar::setNotice(const QString& notice) {
    if (notice == notice_) return;
    notice_ = notice;
    update();
    if (QAccessible::isActive()) {
        // Once the notice is cleared, this carries pane 0's own text again.
        QAccessibleValueChangeEvent changed(this, shownText(0));
        QAccessible::updateAccessibility(&changed);
    }
}

QString StatusBar::shownText(int index) const {
    // The notice answers for index 0 even when the bar has no panes.
    if (index == 0 && !notice_.isEmpty()) return notice_;
    return index >= 0 && index < paneCount() ? pane(index).text : QString();
}

QRect StatusBar::paneRect(int index) const {
    // With width 300 and edges [100, -1], pane 0 spans x 0..97 and pane 1 spans x 100..299. With
    // edges [-1, 0], pane 1 starts at 300 and ends at 0, so it is empty.
    if (simple_ || index < 0 || index >= shownPanes_) return {};
    const auto i = static_cast<std::size_t>(index);
    auto edgeX = [&](std::int32_t e) { return e == -1 ? width() : qMin<std::int32_t>(e, width()); };
    const int left = i == 0 ? 0 : qMin(edgeX(rightEdges_[i - 1]), width());
    const int right = edgeX(rightEdges_[i]);
    if (right <= left) return {};
    // Only a pane reaching the bar's right end leaves out the gap.
    const bool atEnd = right >= width();
    return QRect(QPoint(left, kTopBorder), QPoint(right - 1 - (atEnd ? 0 : kPaneGap), height() - 1));
}

bool StatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int i = 0; i < shownPanes_; ++i) {
            const QString tip = i == 0 && !notice_.isEmpty() ? notice_ : panes_[static_cast<std::size_t>(i)].tip;
            if (paneRect(i).contains(help->pos()) && !tip.isEmpty()) {
                // Passed with the pane's rectangle, the tip hides once the pointer leaves that
                // pane.
                QToolTip::showText(help->globalPos(), tip, this, paneRect(i));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        // When no pane has a tip there, any tip is hidden and the event counts as handled.
        return true;
    }
    return QWidget::event(event);
}

void StatusBar::paintEvent(QPaintEvent*) {
    if (simple_) return;  // one plain field, and nothing in it
    QPainter p(this);
    for (int i = 0; i < shownPanes_; ++i) {
        const QRect r = paneRect(i);
        if (r.isEmpty()) continue;
        const StatusPane& pane = panes_[static_cast<std::size_t>(i)];
        if (pane.border != PaneBorder::None)
            qDrawShadePanel(&p, r, palette(), pane.border == PaneBorder::Sunken, 1);
        p.setPen(palette().color(QPalette::WindowText));
        // The clip keeps the text inside the border.
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        // A notice longer than the pane ends in an ellipsis; its tip and screen readers have all of it.
        QString text = shownText(i);
        // Pane texts are only clipped; only a notice is elided.
        if (i == 0 && !notice_.isEmpty())
            text = fontMetrics().elidedText(text, Qt::ElideRight, r.adjusted(kTextIndent, 1, -1, -1).width());
        p.drawText(r.adjusted(kTextIndent, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // Clipping is cleared so the next pane's border is drawn whole.
        p.setClipping(false);
    }
}

void StatusBar::mousePressEvent(QMouseEvent* event) {
    // A press on the bar is the bar's own: it does not move the window.
    event->accept();
    if (event->button() == Qt::LeftButton) emit clicked(event->globalPosition().toPoint());
}

std::int32_t AddStatusPane(StatusBar& bar, const Text& text, std::int32_t width, const Text& tip, PaneBorder border) {
    StatusPane pane;
    // For example, -5 becomes -1 and 7 becomes Sunken.
    pane.width = width < -1 ? -1 : width;
    pane.border = border == PaneBorder::None || border == PaneBorder::Raised ? border : PaneBorder::Sunken;
    pane.text = TextToQString(text);
    pane.tip = TextToQString(tip);
    return bar.addPane(pane);
}

}  // namespace marvek

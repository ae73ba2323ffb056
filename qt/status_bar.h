// The status bar: docked to the bottom of its window, in simple mode (one plain, empty field)
// until the first pane is added, then showing its panes with their borders and tips.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace marvek {

// The numbers are the platform's border styles; any number but None and Raised draws sunken.
enum class PaneBorder : std::int32_t { Sunken = 0, None = 1, Raised = 2 };

struct StatusPane {
    std::int32_t width = 50;  // -1: reaches the right end of the bar
    PaneBorder border = PaneBorder::Sunken;
    QString text;
    QString tip;
};

class StatusBar : public QWidget {
    Q_OBJECT
public:
    // The bar refuses more panes than this, as the platform's bar does.
    static constexpr int kMaxPanes = 256;

    explicit StatusBar(QWidget* parent = nullptr);

    bool isSimpleMode() const { return simple_; }
    int paneCount() const { return static_cast<int>(panes_.size()); }
    const StatusPane& pane(int index) const { return panes_[static_cast<std::size_t>(index)]; }
    // Right edge of each shown pane: the running sum of the widths; -1 to the right end of
    // the bar, and 0 for every pane after such a one.
    const std::vector<std::int32_t>& rightEdges() const { return rightEdges_; }
    // Where a shown pane lies in the bar; empty in simple mode.
    QRect paneRect(int index) const;

    // Appends the pane and shows the new list; gives its 0-based index.
    std::int32_t addPane(const StatusPane& pane);
    // Replaces a pane's text; an index out of range changes nothing.
    void setPaneText(int index, const QString& text);

    // A notice shown in the first pane in place of its text (and as its tip, since it may be
    // longer than the pane), until it is set empty again. The panes keep their own texts.
    void setNotice(const QString& notice);
    const QString& notice() const { return notice_; }
    // What a pane shows now: its text, or the notice.
    QString shownText(int index) const;

    // The bar's height follows from its font and borders.
    int barHeight() const;
    // Fits the bar to its parent: left at 0, the parent's whole width, bottom on its bottom.
    void dock();

    QSize sizeHint() const override;

signals:
    // A press of the left button on the bar, at that point of the screen.
    void clicked(QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<StatusPane> panes_;
    std::vector<std::int32_t> rightEdges_;
    int shownPanes_ = 0;
    bool simple_ = true;
    QString notice_;
};

// Left-out arguments: text empty, width 50, tip empty, border sunken. A width below -1 counts
// as -1.
std::int32_t AddStatusPane(StatusBar& bar, const Text& text = Text(), std::int32_t width = 50,
                           const Text& tip = Text(), PaneBorder border = PaneBorder::Sunken);

}  // namespace marvek

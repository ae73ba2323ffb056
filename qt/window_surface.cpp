/*
 * Puts the window logic's surface onto Qt widgets: box texts go through the EditBoxes, notices and
 * panes go to the StatusBar, and the caption goes to the window. reportTo connects the boxes'
 * change signals to the logic. Each write the surface makes runs under a Writing guard, so the
 * signals it raises are not passed on as the user's. Spare-time work runs on a zero timer.
 */
#include "qt/window_surface.h"

#include "qt/edit_box.h"
#include "qt/qstring_units.h"
#include "qt/status_bar.h"
#include "qt/xp_look.h"
#include "window/window_logic.h"

namespace marvek {
namespace {

// Marks the surface's own writes while they run.
class Writing {
public:
    explicit Writing(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag is reset to false even when the write throws.
    ~Writing() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

QtWindowSurface::QtWindowSurface(QWidget& window, std::array<EditBox*, kBoxCount> boxes, StatusBar& statusBar,
                                 std::function<void(CodePageId)> describe)
    : window_(window), boxes_(boxes), statusBar_(statusBar), describe_(std::move(describe)) {
    QObject::connect(&spare_, &QTimer::timeout, [this] {
        // Each timeout runs one piece of work; the timer stops once there is no logic or spareWork
        // returns false.
        if (!logic_ || !logic_->spareWork()) spare_.stop();
    });
}

void QtWindowSurface::workInSpareTime() {
    // A timer already running is not restarted.
    if (!spare_.isActive()) spare_.start(0);
}

// The boxes outlive the surface and the logic: what they announce while they are destroyed
// reaches neither.
QtWindowSurface::~QtWindowSurface() {
    for (const QMetaObject::Connection& c : reports_) QObject::disconnect(c);
}

void QtWindowSurface::reportTo(WindowLogic& logic) {
    logic_ = &logic;
    for (Box b : kBoxes) {
        // With the window as the connections' context, the lambdas stop with it. The logic must
        // outlive them, since it is captured by reference.
        reports_.push_back(QObject::connect(&box(b), &EditBox::textChanged, &window_, [this, &logic, b] {
            if (!writing_) logic.boxEdited(b);
        }));
        reports_.push_back(QObject::connect(&box(b), &EditBox::selectionChanged, &window_, [this, &logic, b] {
            if (!writing_) logic.selectionChanged(b);
        }));
    }
}

TextRef QtWindowSurface::boxText(Box b) const {
    return box(b).model().text();
}

BoxText QtWindowSurface::setBoxText(Box b, BoxText text) {
    const Writing writing(writing_);
    return box(b).setText(std::move(text));
}

void QtWindowSurface::appendBoxText(Box b, BoxText text) {
    const Writing writing(writing_);
    box(b).appendText(std::move(text));
}

WindowSurface::Range QtWindowSurface::selection(Box b) const { return {box(b).selectionStart(), box(b).selectionEnd()}; }

void QtWindowSurface::setLinkedRange(Box b, Range range, std::u16string_view linkedTo) {
    box(b).setLinkedRange(range.from, range.to, ToQString(linkedTo));
}

void QtWindowSurface::setNotice(std::u16string_view notice) { statusBar_.setNotice(ToQString(notice)); }

void QtWindowSurface::addStatusPane(std::u16string_view text, std::int32_t width) {
    StatusPane pane;
    pane.width = width;
    pane.text = ToQString(text);
    statusBar_.addPane(pane);
}

void QtWindowSurface::showCodePage(CodePageId id, std::u16string_view banner) {
    // The banner replaces pane 0's own text, which a notice may still cover.
    statusBar_.setPaneText(0, ToQString(banner));
    describe_(id);
}

void QtWindowSurface::setCaption(std::u16string_view caption) { window_.setWindowTitle(ToQString(caption)); }

// The width includes the window frame.
std::int32_t QtWindowSurface::windowWidth() const { return window_.frameGeometry().width(); }

void QtWindowSurface::setLook(std::int32_t scheme) { SetXpLook(scheme); }

}  // namespace marvek

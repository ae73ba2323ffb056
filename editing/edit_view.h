// EditView: which lines of an edit box show, and the caret moves that need to know it, for
// every front end. The front end tells it how many lines fit and where characters stand
// across a line; it keeps the first visible line, whether the view is to follow the caret and
// the x that Up and Down keep.
#pragma once

#include <memory>

#include "editing/char_widths.h"
#include "editing/edit_box_model.h"

namespace marvek {

// Where the characters of a visual line stand across, in the units the front end draws in,
// from the line's start.
class LineGeometry {
public:
    virtual ~LineGeometry() = default;
    // The x of the caret before `pos`, on `line`; `pos` is within the line.
    virtual double xOf(Offset line, Offset pos) const = 0;
    // The offset on `line` whose caret lies nearest to `x`, within the line.
    virtual Offset offsetAtX(Offset line, double x) const = 0;
};

// The geometry of characters drawn one after another at their measured, rounded advances: a
// surrogate pair as one character, a control character as its picture.
class MeasuredLines : public LineGeometry {
public:
    MeasuredLines(const EditBoxModel& model, std::shared_ptr<const CharWidths> widths)
        : model_(model), widths_(std::move(widths)) {}
    void setWidths(std::shared_ptr<const CharWidths> widths) { widths_ = std::move(widths); }

    double xOf(Offset line, Offset pos) const override;
    Offset offsetAtX(Offset line, double x) const override;

private:
    const EditBoxModel& model_;
    std::shared_ptr<const CharWidths> widths_;
};

class EditView {
public:
    EditView(EditBoxModel& model, const LineGeometry& geometry) : model_(model), geometry_(geometry) {}

    // How many whole lines the box shows: at least 1.
    void setLinesInView(Offset lines) { linesInView_ = std::max<Offset>(1, lines); }
    Offset linesInView() const { return linesInView_; }

    // The first line as last settled; topLine() is the one to show.
    Offset firstLine() const { return firstLine_; }
    // The highest first line: the last line at the bottom of the view.
    Offset maxFirstLine() const;
    // The first line the view shows now: kept in range, and moved just so far that the
    // caret's line is in view if the view is to follow it.
    Offset topLine() const;
    // Makes topLine() the first line and stops following; whether the first line moved.
    bool settle();
    // Puts `line` at the top, kept in range when the view settles, and stops following the
    // caret: for a new text, or when wrapping anew moved the line that was at the top.
    void showAtTop(Offset line) {
        firstLine_ = line;
        followCaret_ = false;
    }
    // After an edit or a caret move: the next settle() scrolls the caret into view.
    void followCaret() { followCaret_ = true; }
    bool isFollowingCaret() const { return followCaret_; }
    // Scrolls to `line`, kept in range; whether the first line moved. A caret that is to be
    // followed still is.
    bool setFirstLine(Offset line);

    // Up and Down: `lines` visual lines down (up when negative), at the x the first of a run
    // of such moves started from. Whether the caret or the anchor moved.
    bool moveVertically(Offset lines, bool extend);
    // Page Up and Page Down: the view turns a page and the caret with it, keeping its place
    // in the view.
    bool turnPage(bool down, bool extend);
    // Any other move of the caret ends a run of vertical moves.
    void forgetGoal() { goalX_ = -1; }

    // The caret position nearest to x on `line`, and whether it stands at the end of a wrapped
    // line rather than at the start of the next.
    Offset positionAtX(Offset line, double x, bool* upstream) const;
    // The same for a row of the view, counted from its top; above the top is row -1.
    Offset positionAt(Offset row, double x, bool* upstream) const;

private:
    // `first` kept in range as a first line.
    Offset inRange(Offset first) const;
    Offset lastLineUpTo(Offset line) const;

    EditBoxModel& model_;
    const LineGeometry& geometry_;
    Offset linesInView_ = 1;
    Offset firstLine_ = 0;
    bool followCaret_ = false;
    double goalX_ = -1;  // kept across Up and Down; -1 when unset
};

}  // namespace marvek

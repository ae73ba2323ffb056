#include "editing/edit_view.h"

#include <algorithm>
#include <cmath>

namespace marvek {

// ---- measured lines ----

double MeasuredLines::xOf(Offset line, Offset pos) const {
    const EditBoxLines& lines = model_.lines();
    const TextRef text = model_.text();
    const Offset start = lines.lineStart(line);
    pos = std::clamp<Offset>(pos, start, lines.lineEnd(line));
    double x = 0;
    for (Offset i = start; i < pos;) {
        int units = 1;
        x += std::lround(widths_->at(text, i, &units));
        i += units;
    }
    return x;
}

Offset MeasuredLines::offsetAtX(Offset line, double x) const {
    const EditBoxLines& lines = model_.lines();
    const TextRef text = model_.text();
    const Offset end = lines.lineEnd(line);
    Offset pos = lines.lineStart(line);
    double acc = 0;
    while (pos < end) {
        int units = 1;
        const long w = std::lround(widths_->at(text, pos, &units));
        // Past the middle of a character is after it.
        if (x < acc + (w + 1) / 2) break;
        acc += w;
        pos += units;
    }
    return pos;
}

// ---- the view ----

Offset EditView::maxFirstLine() const { return std::max<Offset>(0, model_.lines().lineCount() - linesInView_); }

// A view that is full below `first` needs no count of the lines: a text of megabytes is then
// wrapped only as far as the view reaches.
Offset EditView::inRange(Offset first) const {
    first = std::max<Offset>(0, first);
    return model_.lines().hasLine(first + linesInView_ - 1) ? first : maxFirstLine();
}

// The line, or the last one if there are fewer.
Offset EditView::lastLineUpTo(Offset line) const {
    line = std::max<Offset>(0, line);
    return model_.lines().hasLine(line) ? line : model_.lines().lineCount() - 1;
}

Offset EditView::topLine() const {
    Offset top = inRange(firstLine_);
    if (followCaret_) {
        const Offset line = model_.caretLine();
        if (line < top) top = line;
        else if (line >= top + linesInView_) top = line - linesInView_ + 1;
    }
    return top;
}

bool EditView::settle() {
    const Offset top = topLine();
    followCaret_ = false;
    const bool moved = top != firstLine_;
    firstLine_ = top;
    return moved;
}

bool EditView::setFirstLine(Offset line) {
    const Offset first = inRange(line);
    const bool moved = first != firstLine_;
    firstLine_ = first;
    return moved;
}

Offset EditView::positionAtX(Offset line, double x, bool* upstream) const {
    const EditBoxLines& lines = model_.lines();
    const Offset start = lines.lineStart(line), end = lines.lineEnd(line);
    const Offset pos = model_.snap(std::clamp<Offset>(geometry_.offsetAtX(line, x), start, end));
    // The end of a wrapped line is the same offset as the start of the next one; the caret
    // stays on this line.
    *upstream = pos == end && end == lines.lineNext(line) && lines.hasLine(line + 1);
    return pos;
}

Offset EditView::positionAt(Offset row, double x, bool* upstream) const {
    const Offset line = lastLineUpTo(topLine() + row);
    return positionAtX(line, x, upstream);
}

bool EditView::moveVertically(Offset count, bool extend) {
    settle();
    const Offset line = model_.caretLine();
    const Offset caret = model_.caret();
    if (goalX_ < 0) goalX_ = geometry_.xOf(line, caret);
    const Offset target = lastLineUpTo(line + count);
    bool upstream = model_.isUpstream();
    const Offset pos = target == line ? caret : positionAtX(target, goalX_, &upstream);
    followCaret_ = true;
    return model_.moveCaret(pos, extend, upstream);
}

bool EditView::turnPage(bool down, bool extend) {
    const Offset page = down ? linesInView_ : -linesInView_;
    settle();
    setFirstLine(firstLine_ + page);
    return moveVertically(page, extend);
}

}  // namespace marvek

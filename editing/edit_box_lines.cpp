#include "editing/edit_box_lines.h"

#include <algorithm>
#include <cstdint>

namespace marvek {

// A line ends at most a character and a line break past kMaxLineUnits, and a line start kept
// across an edit lies within the old line that held it: no two starts lie further apart than
// twice that.
static_assert(2 * (EditBoxLines::kMaxLineUnits + 2) <= LineStarts::kMaxDistance);

EditBoxLines::EditBoxLines() : rule_(PlainWrapRule()) {}

void EditBoxLines::setWrapRule(std::shared_ptr<const WrapRule> rule) {
    rule_ = rule->measured(rule_->widths(), rule_->wrapWidth());
    wrapped_ = false;
}

void EditBoxLines::setWidths(std::shared_ptr<const CharWidths> widths) {
    rule_ = rule_->measured(std::move(widths), rule_->wrapWidth());
    wrapped_ = false;
}

void EditBoxLines::setWrapWidth(double width) {
    if (width == rule_->wrapWidth()) return;
    rule_ = rule_->measured(rule_->widths(), width);
    wrapped_ = false;
}

BoxText EditBoxLines::setText(BoxText text) {
    std::swap(text_, text);
    period_ = 0;
    starts_.clear();
    seams_.clear();
    wrapped_ = false;
    open_ = false;
    return text;
}

void EditBoxLines::append(TextRef text) {
    if (text.empty()) return;
    if (period_ > 0) unfold();
    const Offset end = size();
    text_.append(text);
    if (!wrapped_) return;
    if (open_ && end >= starts_.back()) {
        rewalkLastLine();
    } else {
        reopenFrom(end);
    }
}

void EditBoxLines::wrapAll() const {
    starts_.clear();
    seams_.clear();
    wrapped_ = true;
    period_ = rule_->period(text_);
    open_ = period_ <= 0;
}

void EditBoxLines::unfold() const {
    if (period_ <= 0) return;
    const Offset n = size();
    starts_.clear();
    starts_.reserve(static_cast<std::size_t>(n / period_ + 1));
    for (Offset start = period_; start < n; start += period_) starts_.push_back(start);
    period_ = 0;
}

// Drops the lines from the one before `pos` on; they are walked again when asked for.
// Starting one line earlier lets that line take back what now fits.
void EditBoxLines::reopenFrom(Offset pos) const {
    settleUpTo(pos, -1);
    const Offset line = std::max<Offset>(0, static_cast<Offset>(starts_.upperBound(pos)) - 2);
    starts_.truncate(static_cast<std::size_t>(line) + 1);
    seams_.clear();  // all of them lay behind `pos`
    open_ = true;
}

// Only the last line walked can be changed by an edit after its start: its first word may be
// what the line before it now takes back, or its start may now be the text's end.
void EditBoxLines::rewalkLastLine() const {
    if (starts_.size() < 2) return;
    const Break b = rule_->breakAfter(text_, starts_[starts_.size() - 2]);
    if (b.more && b.next == starts_.back()) return;
    starts_.truncate(starts_.size() - 1);
    if (b.more) {
        starts_.push_back(b.next);
    } else {
        open_ = false;
    }
}

void EditBoxLines::walkTail(Offset pos, Offset line, Offset maxLines) const {
    if (!open_ || (starts_.back() > pos && static_cast<Offset>(starts_.size()) > line)) return;
    // The walk goes on from the last start, which every seam before it may still move.
    settleUpTo(size(), static_cast<Offset>(starts_.size()));
    bool first = true;
    for (Offset start = starts_.back(); open_ && (start <= pos || static_cast<Offset>(starts_.size()) <= line);) {
        if (maxLines == 0) return;
        const Break b = rule_->breakAfter(text_, start);
        if (!b.more) {
            open_ = false;
            return;
        }
        // Room for as many more lines as the rest holds at this line's length, with some to
        // spare, instead of growing the starts step by step over a long text. Not after a
        // short line, which says little of the rest.
        if (first && b.next - start >= 16) {
            const auto more = static_cast<std::size_t>((size() - b.next) / (b.next - start));
            starts_.reserve(starts_.size() + more + more / 8 + 16);
        }
        first = false;
        starts_.push_back(b.next);
        start = b.next;
        if (maxLines > 0) --maxLines;
    }
}

void EditBoxLines::ensure() const {
    if (!wrapped_) wrapAll();
}

void EditBoxLines::settle(Offset maxLines) const {
    ensure();
    if (!seams_.empty()) {
        settleUpTo(size(), static_cast<Offset>(starts_.size()), maxLines);
        if (maxLines >= 0) return;
    }
    walkTail(size(), static_cast<Offset>(starts_.size()) + size(), maxLines);
}

void EditBoxLines::settleUpTo(Offset pos, Offset line, Offset maxLines) const {
    // In slices, so that a query stops as soon as what it reads is exact.
    constexpr Offset kSlice = 4096;
    while (!seams_.empty()) {
        const std::size_t seam = seams_.front();
        if (static_cast<Offset>(seam) > line + 1 && starts_[seam - 1] > pos) return;
        if (maxLines == 0) return;
        const Offset slice = maxLines < 0 ? kSlice : std::min(maxLines, kSlice);
        rewrap(seam, seam, 0, 0, slice);
        if (maxLines > 0) maxLines -= slice;
    }
}

bool EditBoxLines::rewrap(std::size_t from, std::size_t keptFrom, Offset delta, Offset changedEnd,
                          Offset maxLines) const {
    const std::size_t size = starts_.size();
    std::vector<Offset> fresh;
    LineStarts::Cursor kept(starts_, keptFrom);  // first kept wrap point not behind the new ones
    Offset start = starts_[from - 1];
    Offset past = 0;  // lines wrapped past `changedEnd`
    bool met = false, ended = false;
    for (;;) {
        const Break b = rule_->breakAfter(text_, start);
        if (!b.more) {
            ended = true;
            break;
        }
        // From a common wrap point on, the kept ones follow from the text as
        // before: a line's end depends only on the text from its start on.
        while (kept.index() < size && *kept + delta < b.next) ++kept;
        if (kept.index() < size && *kept + delta == b.next) {
            met = true;
            break;
        }
        fresh.push_back(b.next);
        start = b.next;
        // Past every kept start the rest is the open tail, from a start that is exact.
        if (open_ && kept.index() >= size) break;
        if (b.next >= changedEnd && maxLines >= 0 && ++past >= maxLines) break;
    }
    if (ended || (open_ && !met && kept.index() >= size)) {
        starts_.truncate(from);
        for (const Offset f : fresh) starts_.push_back(f);
        seams_.clear();  // none lay before `from`
        if (ended) open_ = false;
        return true;
    }
    starts_.replace(from, kept.index(), fresh, delta);
    const std::size_t joint = from + fresh.size();  // where the kept wrap points now begin
    // Seams among the replaced starts are gone; later ones move with their lines.
    std::vector<std::size_t> seams;
    if (!met) seams.push_back(joint);
    for (std::size_t s : seams_) {
        if (s > kept.index()) seams.push_back(s - kept.index() + joint);
    }
    seams_ = std::move(seams);
    return met;
}

void EditBoxLines::replace(Offset pos, Offset length, TextRef with) {
    pos = std::clamp<Offset>(pos, 0, size());
    length = std::clamp<Offset>(length, 0, size() - pos);
    if (length == 0 && with.empty()) return;
    if (period_ > 0) unfold();
    if (!wrapped_) {
        text_.replace(pos, length, with);
        return;
    }
    ensure();
    if (open_ && pos >= starts_.back()) {
        text_.replace(pos, length, with);
        rewalkLastLine();
        return;
    }
    // Wrap points are exact up to the change, and may be guesses after it.
    settleUpTo(pos, -1);
    // The line holding `pos`, and the one before it, since a shorter first word
    // may now fit at its end.
    const Offset hit = static_cast<Offset>(starts_.upperBound(pos)) - 1;
    const std::size_t first = std::max<Offset>(0, hit - 1);
    // Old wrap points inside the replaced text are gone; later ones move along.
    const std::size_t keptFrom =
        starts_.lowerBound(static_cast<std::size_t>(hit) + 1, pos + length);
    text_.replace(pos, length, with);
    // The new text is wrapped whole, which costs what inserting it did. Past
    // it, when the old wrap points do not line up again within this many
    // lines (a long paragraph of equal words), the rest is left to settling
    // so that a keystroke stays quick.
    constexpr Offset kMaxLines = 2000;
    rewrap(first + 1, keptFrom, with.size() - length, pos + with.size(), kMaxLines);
}

Offset EditBoxLines::lineCount() const {
    ensure();
    if (period_ > 0) return (size() + period_ - 1) / period_;
    walkTail(size(), static_cast<Offset>(starts_.size()) + size());
    return static_cast<Offset>(starts_.size());
}

bool EditBoxLines::hasLine(Offset line) const {
    if (line < 0) return false;
    ensure();
    if (period_ > 0) return line < lineCount();
    settleUpTo(-1, line - 1);
    walkTail(-1, line);
    return line < static_cast<Offset>(starts_.size());
}

Offset EditBoxLines::lineStart(Offset line) const {
    ensure();
    if (period_ > 0) return std::clamp<Offset>(line, 0, lineCount() - 1) * period_;
    settleUpTo(-1, line);
    walkTail(-1, line);
    return starts_[std::clamp<Offset>(line, 0, starts_.size() - 1)];
}

Offset EditBoxLines::lineNext(Offset line) const {
    ensure();
    if (period_ > 0) return std::min(lineStart(line) + period_, size());
    settleUpTo(-1, line + 1);
    walkTail(-1, line + 1);
    line = std::clamp<Offset>(line, 0, starts_.size() - 1);
    return line + 1 < static_cast<Offset>(starts_.size()) ? starts_[line + 1] : size();
}

bool EditBoxLines::endsWithBreak(Offset line) const {
    const Offset next = lineNext(line);
    if (next <= lineStart(line)) return false;
    const char16_t last = text_[next - 1];
    return last == u'\n' || last == u'\r';
}

Offset EditBoxLines::lineEnd(Offset line) const {
    const Offset start = lineStart(line);
    Offset end = lineNext(line);
    auto at = [&](Offset i) { return text_[i]; };
    if (end > start && at(end - 1) == u'\n') {
        --end;
        if (end > start && at(end - 1) == u'\r') --end;
    } else if (end > start && at(end - 1) == u'\r') {
        --end;
    }
    return end;
}

Offset EditBoxLines::lineAt(Offset pos, bool upstream) const {
    ensure();
    if (period_ > 0) {
        // Lines all as long have no line breaks: a position where a line wraps may belong to
        // either.
        pos = std::clamp<Offset>(pos, 0, size());
        const Offset line = std::min(pos / period_, lineCount() - 1);
        return upstream && line > 0 && line * period_ == pos ? line - 1 : line;
    }
    settleUpTo(pos, -1);
    walkTail(pos, -1);
    Offset line = static_cast<Offset>(starts_.upperBound(pos)) - 1;
    line = std::max<Offset>(0, line);
    if (upstream && line > 0 && starts_[line] == pos && !endsWithBreak(line - 1)) --line;
    return line;
}

}  // namespace marvek

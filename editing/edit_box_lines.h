// EditBoxLines: the text of an edit box and where its visual lines start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editing/box_text.h"
#include "editing/char_widths.h"
#include "editing/line_starts.h"
#include "editing/utf16.h"
#include "editing/wrap_rule.h"

namespace marvek {

// Holds the text exactly as given and splits it into visual lines where its
// wrap rule says (editing/wrap_rule.h). Line starts are computed lazily
// and kept up to date incrementally, so an edit re-wraps only from the
// changed line until the old wrap points line up again.
//
// Lazily in both ways: a new text is walked only as far as a query reads (the
// lines in view at its top, say), and the rest of it, the open tail, by
// settle() in spare time. An edit or an append in the open tail changes no
// line before the last one walked.
//
// When they do not line up soon (a long paragraph of equal words may shift
// every line after an edit), the old wrap points after the change stay as
// they are and the place where they may no longer follow from the line
// before is recorded as an open seam. Between seams every line start follows
// from the one before, and the last line runs to the end of the text unless
// a seam at the end says otherwise. Every query first closes the seams in
// front of what it reads, so readers only ever see exact lines; the rest are
// closed by settle() in spare time.
//
// Lines all as long, where the rule recognizes them (a listing's, say), are counted, not kept,
// until the text is edited.
class EditBoxLines {
public:
    EditBoxLines();

    const BoxText& text() const { return text_; }
    Offset size() const { return text_.size(); }

    // The rule for what the box holds; it keeps the widths and the wrap width it has.
    void setWrapRule(std::shared_ptr<const WrapRule> rule);
    // Font and width changes invalidate every wrap point.
    void setWidths(std::shared_ptr<const CharWidths> widths);
    void setWrapWidth(double width);
    double wrapWidth() const { return rule_->wrapWidth(); }
    bool isWrapped() const { return wrapped_; }

    // Gives back the text it replaces.
    BoxText setText(BoxText text);
    BoxText setText(std::u16string text) { return setText(BoxText(std::move(text))); }
    // Wraps the new tail only when lines are next asked for, so many small
    // appends in a row cost no more than one large one.
    void append(TextRef text);
    // Replaces `length` code units at `pos` (clamped to the text).
    void replace(Offset pos, Offset length, TextRef with);
    // Stores the text as bytes again if it is all ASCII; the lines stay as they are.
    void narrow() { text_.narrow(); }
    // Whether the text is to get room to grow ahead of its next edit; makeRoom() gives it.
    bool wantsRoom() const { return text_.wantsRoom(); }
    void makeRoom() { text_.reserve(static_cast<std::size_t>(size()) + 1); }

    // Whether every wrap point is known exactly; if not, settle() in steps.
    bool isSettled() const { return !wrapped_ || (!open_ && seams_.empty()); }
    // Closes open seams, or else walks the open tail, wrapping at most about `maxLines` lines
    // (-1: all of both).
    void settle(Offset maxLines) const;

    // Visual lines, 0-based; there is always at least one. While not settled
    // the count may be off by the lines still to be put right; hasLine()
    // is exact at any time.
    Offset lineCount() const;
    bool hasLine(Offset line) const;
    Offset lineStart(Offset line) const;
    // Start of the next line, or the text's end for the last line.
    Offset lineNext(Offset line) const;
    // End of the line's characters, before its line break if it has one.
    Offset lineEnd(Offset line) const;
    bool endsWithBreak(Offset line) const;
    // The line that holds `pos`. With `upstream`, a position where a line
    // wraps belongs to the end of the line before rather than the start of
    // the next.
    Offset lineAt(Offset pos, bool upstream = false) const;

    using Break = WrapRule::Break;
    // No line holds more code units than this, whatever their width.
    static constexpr Offset kMaxLineUnits = WrapRule::kMaxLineUnits;

private:
    void ensure() const;
    // Starts wrapping anew: lines all as long are counted, any others walked on demand.
    void wrapAll() const;
    // Writes out the starts of lines all as long, before an edit.
    void unfold() const;
    // Walks the open tail on until a line starts past `pos` and line `line` exists, or the
    // text ends; at most `maxLines` lines (-1: no limit). The seams are closed first.
    void walkTail(Offset pos, Offset line, Offset maxLines = -1) const;
    // The lines from the one before the line that holds `pos` on are walked again when asked for.
    void reopenFrom(Offset pos) const;
    // After an edit in the open tail: the last line walked may end elsewhere now.
    void rewalkLastLine() const;
    // Makes the wrap points exact at least up to the line after `line` and
    // past `pos`, or for at most `maxLines` lines.
    void settleUpTo(Offset pos, Offset line, Offset maxLines = -1) const;
    // Re-wraps from the line starting at starts_[from - 1], which is exact,
    // until a new wrap point meets a kept one (those from index `keptFrom`
    // on, shifted by `delta`), or the text ends, or `maxLines` lines past
    // `changedEnd` have been wrapped, or, with the tail open, no kept one is
    // left to meet. Puts the new wrap points in place of the ones in between,
    // records a seam where it stopped short, and returns whether it met a
    // kept one.
    bool rewrap(std::size_t from, std::size_t keptFrom, Offset delta, Offset changedEnd,
                Offset maxLines) const;

    BoxText text_;
    std::shared_ptr<const WrapRule> rule_;  // with the widths and the wrap width
    mutable LineStarts starts_;
    mutable bool wrapped_ = false;          // starts_ describes the text, up to the open tail
    // The lines after starts_.back() are not walked yet; that start itself is known as any
    // other is.
    mutable bool open_ = false;
    // Ascending indices i into starts_ where starts_[i] may not be where the
    // line starting at starts_[i - 1] ends; starts_.size() for "the last line
    // may not run to the end of the text". Every other start follows from
    // the one before it, and the last line ends the text unless it is listed.
    mutable std::vector<std::size_t> seams_;
    // When above 0, every line is this long but the last, and starts_ holds only the first.
    mutable Offset period_ = 0;
};

}  // namespace marvek

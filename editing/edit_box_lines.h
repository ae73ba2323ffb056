// EditBoxLines: the text of an edit box and where its visual lines start.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace marvek {

// Widths of single characters in one font, as line wrapping adds them up.
// Looked up once per code unit and kept, so wrapping a long text costs a
// table lookup per character instead of a shaping pass.
class CharWidths {
public:
    explicit CharWidths(const QFont& font);

    // Width of the character at s[i]; *units is 2 for a surrogate pair, else 1.
    qreal at(const QString& s, qsizetype i, int* units) const {
        const char16_t u = s[i].unicode();
        if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x2028) || (u > 0x2029 && (u < 0xD800 || u > 0xDFFF))) {
            *units = 1;
            const float w = table_[u];
            return w >= 0 ? w : measure(u);
        }
        return slowAt(s, i, units);
    }

    // What is drawn for a character: breaks are never drawn, a tab looks like a
    // space; other control characters, Unicode line and paragraph separators
    // (which would end a laid-out line early) and broken surrogates get a
    // visible glyph of their own.
    static QChar shown(QChar c);

private:
    qreal measure(char16_t u) const;
    qreal slowAt(const QString& s, qsizetype i, int* units) const;

    QFontMetricsF metrics_;
    mutable std::unique_ptr<float[]> table_;  // -1: not measured yet
    mutable QHash<char32_t, float> pairs_;
};

// Holds the text exactly as given and splits it into visual lines: at every
// line break ("\r\n", or a lone "\r" or "\n") and where a line would grow
// wider than the wrap width, after the last space or, in a run without one,
// before the character that does not fit. Line starts are computed lazily
// and kept up to date incrementally, so an edit re-wraps only from the
// changed line until the old wrap points line up again.
//
// When they do not line up soon (a long paragraph of equal words may shift
// every line after an edit), the old wrap points after the change stay as
// they are and the place where they may no longer follow from the line
// before is recorded as an open seam. Between seams every line start follows
// from the one before, and the last line runs to the end of the text unless
// a seam at the end says otherwise. Every query first closes the seams in
// front of what it reads, so readers only ever see exact lines; the rest are
// closed by settle() in spare time.
class EditBoxLines {
public:
    EditBoxLines();

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }

    // Font and width changes invalidate every wrap point.
    void setWidths(std::shared_ptr<const CharWidths> widths);
    void setWrapWidth(qreal width);
    qreal wrapWidth() const { return wrapWidth_; }
    bool isWrapped() const { return wrapped_; }

    void setText(const QString& text);
    // Wraps the new tail only when lines are next asked for, so many small
    // appends in a row cost no more than one large one.
    void append(const QString& text);
    // Replaces `length` code units at `pos` (clamped to the text).
    void replace(qsizetype pos, qsizetype length, const QString& with);

    // Whether every wrap point is known exactly; if not, settle() in steps.
    bool isSettled() const { return !wrapped_ || (tailFrom_ < 0 && seams_.empty()); }
    // Closes open seams, wrapping at most about `maxLines` lines (-1: all).
    void settle(qsizetype maxLines) const;

    // Visual lines, 0-based; there is always at least one. While not settled
    // the count may be off by the lines still to be put right; hasLine()
    // is exact at any time.
    qsizetype lineCount() const;
    bool hasLine(qsizetype line) const;
    qsizetype lineStart(qsizetype line) const;
    // Start of the next line, or the text's end for the last line.
    qsizetype lineNext(qsizetype line) const;
    // End of the line's characters, before its line break if it has one.
    qsizetype lineEnd(qsizetype line) const;
    bool endsWithBreak(qsizetype line) const;
    // The line that holds `pos`. With `upstream`, a position where a line
    // wraps belongs to the end of the line before rather than the start of
    // the next.
    qsizetype lineAt(qsizetype pos, bool upstream = false) const;

    // Where the line starting at `start` ends: the next line's start and
    // whether there is a next line at all. Public for tests.
    struct Break {
        qsizetype next;
        bool more;
    };
    Break breakAfter(qsizetype start) const;
    // No line holds more code units than this, whatever their width.
    static constexpr qsizetype kMaxLineUnits = 4096;

private:
    void ensure() const;
    void wrapAll() const;
    void wrapTailFrom(qsizetype pos) const;
    // Makes the wrap points exact at least up to the line after `line` and
    // past `pos`, or for at most `maxLines` lines.
    void settleUpTo(qsizetype pos, qsizetype line, qsizetype maxLines = -1) const;
    // Re-wraps from the line starting at starts_[from - 1], which is exact,
    // until a new wrap point meets a kept one (those from index `keptFrom`
    // on, shifted by `delta`), or the text ends, or `maxLines` lines past
    // `changedEnd` have been wrapped. Puts the new wrap points in place of
    // the ones in between, records a seam where it stopped short, and
    // returns whether it met a kept one.
    bool rewrap(std::size_t from, std::size_t keptFrom, qsizetype delta, qsizetype changedEnd,
                qsizetype maxLines) const;

    QString text_;
    std::shared_ptr<const CharWidths> widths_;
    qreal wrapWidth_ = 0;
    mutable std::vector<qsizetype> starts_{0};
    mutable bool wrapped_ = false;          // starts_ describes the whole text
    mutable qsizetype tailFrom_ = -1;       // lines from here on are not wrapped yet
    // Ascending indices i into starts_ where starts_[i] may not be where the
    // line starting at starts_[i - 1] ends; starts_.size() for "the last line
    // may not run to the end of the text". Every other start follows from
    // the one before it, and the last line ends the text unless it is listed.
    mutable std::vector<std::size_t> seams_;
};

}  // namespace marvek

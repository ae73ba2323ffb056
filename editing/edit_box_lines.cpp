#include "editing/edit_box_lines.h"

#include <algorithm>

namespace marvek {

namespace {

bool IsSpace(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000; }

// Ideographs and kana may break before or after any of them, as in any
// Chinese or Japanese text, without waiting for a space.
bool IsIdeographic(char16_t u) {
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

}  // namespace

CharWidths::CharWidths(const QFont& font) : metrics_(font), table_(new float[0x10000]) {
    std::fill_n(table_.get(), 0x10000, -1.0f);
}

QChar CharWidths::shown(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\t') return QLatin1Char(' ');
    if (u < 0x20) return QChar(char16_t(0x2400 + u));
    if (u == 0x7F) return QChar(char16_t(0x2421));
    if (u == 0x2028 || u == 0x2029) return QChar(char16_t(0x21B5));
    if (c.isSurrogate()) return QChar(QChar::ReplacementCharacter);
    return c;
}

qreal CharWidths::measure(char16_t u) const {
    const float w = static_cast<float>(metrics_.horizontalAdvance(QChar(u)));
    table_[u] = w;
    return w;
}

qreal CharWidths::slowAt(const QString& s, qsizetype i, int* units) const {
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *units = 2;
        const char32_t code = QChar::surrogateToUcs4(c, s[i + 1]);
        auto it = pairs_.constFind(code);
        if (it != pairs_.constEnd()) return *it;
        const float w = static_cast<float>(metrics_.horizontalAdvance(s.mid(i, 2)));
        pairs_.insert(code, w);
        return w;
    }
    *units = 1;
    const char16_t u = shown(c).unicode();
    const float w = table_[u];
    return w >= 0 ? w : measure(u);
}

EditBoxLines::EditBoxLines() = default;

void EditBoxLines::setWidths(std::shared_ptr<const CharWidths> widths) {
    widths_ = std::move(widths);
    wrapped_ = false;
}

void EditBoxLines::setWrapWidth(qreal width) {
    if (width == wrapWidth_) return;
    wrapWidth_ = width;
    wrapped_ = false;
}

void EditBoxLines::setText(const QString& text) {
    // An own copy with room to grow: the first keystroke in a long text would
    // otherwise pay for copying it.
    QString own;
    own.reserve(text.size() + text.size() / 16 + 64);
    own.append(text.constData(), text.size());
    text_ = std::move(own);
    starts_.assign(1, 0);
    seams_.clear();
    wrapped_ = false;
    tailFrom_ = -1;
}

void EditBoxLines::append(const QString& text) {
    if (text.isEmpty()) return;
    const qsizetype end = text_.size();
    text_.append(text);
    if (wrapped_ && tailFrom_ < 0) tailFrom_ = end;
}

EditBoxLines::Break EditBoxLines::breakAfter(qsizetype start) const {
    const QChar* s = text_.constData();
    const qsizetype n = text_.size();
    qreal x = 0;
    qsizetype lastChance = -1;  // latest place after `start` where the line may wrap
    // Spaces, which hang past the edge, and characters without width would
    // otherwise make one line of a whole paragraph, and a paint as dear as it.
    const qsizetype limit = n - start > kMaxLineUnits ? start + kMaxLineUnits : n;
    for (qsizetype i = start; i < n;) {
        const char16_t u = s[i].unicode();
        if (u == u'\r') return {i + 1 < n && s[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1, true};
        if (u == u'\n') return {i + 1, true};
        if (i >= limit) return {i, true};
        int units = 1;
        qreal w = 1.0;  // without a font every character is one unit wide
        if (widths_) {
            w = widths_->at(text_, i, &units);
        } else if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            units = 2;
        }
        if (IsSpace(u)) {
            // Spaces never push a line over the edge: they stay at its end.
            x += w;
            i += units;
            lastChance = i;
            continue;
        }
        const bool ideograph = IsIdeographic(u);
        if (ideograph && i > start) lastChance = i;
        if (x + w > wrapWidth_ && i > start) return {lastChance > start ? lastChance : i, true};
        x += w;
        i += units;
        if (ideograph) lastChance = i;
    }
    return {n, false};
}

void EditBoxLines::wrapAll() const {
    starts_.assign(1, 0);
    seams_.clear();
    tailFrom_ = -1;
    wrapped_ = true;
    wrapTailFrom(0);
}

// Drops the lines from the one before `pos` on and wraps the rest again.
// Starting one line earlier lets that line take back what now fits.
void EditBoxLines::wrapTailFrom(qsizetype pos) const {
    tailFrom_ = -1;
    settleUpTo(pos, -1);
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    const qsizetype line = std::max<qsizetype>(0, (it - starts_.begin()) - 2);
    starts_.resize(line + 1);
    seams_.clear();  // all of them lay behind `pos`
    for (qsizetype start = starts_.back();;) {
        const Break b = breakAfter(start);
        if (!b.more) break;
        starts_.push_back(b.next);
        start = b.next;
    }
}

void EditBoxLines::ensure() const {
    if (!wrapped_) {
        wrapAll();
    } else if (tailFrom_ >= 0) {
        wrapTailFrom(tailFrom_);
    }
}

void EditBoxLines::settle(qsizetype maxLines) const {
    ensure();
    settleUpTo(text_.size(), static_cast<qsizetype>(starts_.size()), maxLines);
}

void EditBoxLines::settleUpTo(qsizetype pos, qsizetype line, qsizetype maxLines) const {
    // In slices, so that a query stops as soon as what it reads is exact.
    constexpr qsizetype kSlice = 4096;
    while (!seams_.empty()) {
        const std::size_t seam = seams_.front();
        if (static_cast<qsizetype>(seam) > line + 1 && starts_[seam - 1] > pos) return;
        if (maxLines == 0) return;
        const qsizetype slice = maxLines < 0 ? kSlice : std::min(maxLines, kSlice);
        rewrap(seam, seam, 0, 0, slice);
        if (maxLines > 0) maxLines -= slice;
    }
}

bool EditBoxLines::rewrap(std::size_t from, std::size_t keptFrom, qsizetype delta, qsizetype changedEnd,
                          qsizetype maxLines) const {
    const std::size_t size = starts_.size();
    std::vector<qsizetype> fresh;
    std::size_t kept = keptFrom;  // first kept wrap point not behind the new ones
    qsizetype start = starts_[from - 1];
    qsizetype past = 0;  // lines wrapped past `changedEnd`
    bool met = false, ended = false;
    for (;;) {
        const Break b = breakAfter(start);
        if (!b.more) {
            ended = true;
            break;
        }
        // From a common wrap point on, the kept ones follow from the text as
        // before: a line's end depends only on the text from its start on.
        while (kept < size && starts_[kept] + delta < b.next) ++kept;
        if (kept < size && starts_[kept] + delta == b.next) {
            met = true;
            break;
        }
        fresh.push_back(b.next);
        start = b.next;
        if (b.next >= changedEnd && maxLines >= 0 && ++past >= maxLines) break;
    }
    if (ended) {
        starts_.resize(from);
        starts_.insert(starts_.end(), fresh.begin(), fresh.end());
        seams_.clear();  // none lay before `from`
        return true;
    }
    starts_.erase(starts_.begin() + from, starts_.begin() + kept);
    starts_.insert(starts_.begin() + from, fresh.begin(), fresh.end());
    const std::size_t joint = from + fresh.size();  // where the kept wrap points now begin
    if (delta != 0) {
        for (auto i = starts_.begin() + joint; i != starts_.end(); ++i) *i += delta;
    }
    // Seams among the replaced starts are gone; later ones move with their lines.
    std::vector<std::size_t> seams;
    if (!met) seams.push_back(joint);
    for (std::size_t s : seams_) {
        if (s > kept) seams.push_back(s - kept + joint);
    }
    seams_ = std::move(seams);
    return met;
}

void EditBoxLines::replace(qsizetype pos, qsizetype length, const QString& with) {
    pos = std::clamp<qsizetype>(pos, 0, text_.size());
    length = std::clamp<qsizetype>(length, 0, text_.size() - pos);
    if (length == 0 && with.isEmpty()) return;
    if (!wrapped_) {
        text_.replace(pos, length, with);
        return;
    }
    ensure();
    // Wrap points are exact up to the change, and may be guesses after it.
    settleUpTo(pos, -1);
    // The line holding `pos`, and the one before it, since a shorter first word
    // may now fit at its end.
    const qsizetype hit = (std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
    const std::size_t first = std::max<qsizetype>(0, hit - 1);
    // Old wrap points inside the replaced text are gone; later ones move along.
    const std::size_t keptFrom =
        std::lower_bound(starts_.begin() + hit + 1, starts_.end(), pos + length) - starts_.begin();
    text_.replace(pos, length, with);
    // The new text is wrapped whole, which costs what inserting it did. Past
    // it, when the old wrap points do not line up again within this many
    // lines (a long paragraph of equal words), the rest is left to settling
    // so that a keystroke stays quick.
    constexpr qsizetype kMaxLines = 2000;
    rewrap(first + 1, keptFrom, with.size() - length, pos + with.size(), kMaxLines);
}

qsizetype EditBoxLines::lineCount() const {
    ensure();
    return static_cast<qsizetype>(starts_.size());
}

bool EditBoxLines::hasLine(qsizetype line) const {
    if (line < 0) return false;
    ensure();
    settleUpTo(-1, line - 1);
    return line < static_cast<qsizetype>(starts_.size());
}

qsizetype EditBoxLines::lineStart(qsizetype line) const {
    ensure();
    settleUpTo(-1, line);
    return starts_[std::clamp<qsizetype>(line, 0, starts_.size() - 1)];
}

qsizetype EditBoxLines::lineNext(qsizetype line) const {
    ensure();
    settleUpTo(-1, line + 1);
    line = std::clamp<qsizetype>(line, 0, starts_.size() - 1);
    return line + 1 < static_cast<qsizetype>(starts_.size()) ? starts_[line + 1] : text_.size();
}

bool EditBoxLines::endsWithBreak(qsizetype line) const {
    const qsizetype next = lineNext(line);
    if (next <= lineStart(line)) return false;
    const QChar last = text_[next - 1];
    return last == QLatin1Char('\n') || last == QLatin1Char('\r');
}

qsizetype EditBoxLines::lineEnd(qsizetype line) const {
    const qsizetype start = lineStart(line);
    qsizetype end = lineNext(line);
    if (end > start && text_[end - 1] == QLatin1Char('\n')) {
        --end;
        if (end > start && text_[end - 1] == QLatin1Char('\r')) --end;
    } else if (end > start && text_[end - 1] == QLatin1Char('\r')) {
        --end;
    }
    return end;
}

qsizetype EditBoxLines::lineAt(qsizetype pos, bool upstream) const {
    ensure();
    settleUpTo(pos, -1);
    qsizetype line = (std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
    line = std::max<qsizetype>(0, line);
    if (upstream && line > 0 && starts_[line] == pos && !endsWithBreak(line - 1)) --line;
    return line;
}

}  // namespace marvek

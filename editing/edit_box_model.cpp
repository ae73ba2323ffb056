/*
 * Carries out the model's commands on top of EditBoxLines and UndoHistory. Every edit either goes
 * through replace(), which takes the removed text, records an undo step and then changes the
 * lines, or goes through setText() of the lines directly. Caret positions pass through snap(),
 * nextUnit() or previousUnit(), so they never land inside a "\r\n" or a surrogate pair. Word
 * movement classifies each code unit by a lookup table that is built once. Undo and redo both use
 * swapIn(), which exchanges a step's held text with the text it stands for.
 */
#include "editing/edit_box_model.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

namespace marvek {

namespace {

bool IsBreak(char16_t u) { return u == u'\r' || u == u'\n'; }
bool IsBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000; }

constexpr std::pair<char16_t, char16_t> kWordRanges[] = {
#include "editing/word_classes.inc"
};

// Letters, numbers and marks of the first plane, a bit each: moving by words over a text of
// megabytes costs a lookup per character.
const std::bitset<0x10000>& WordUnits() {
    // Built on first call and kept for the program's life; later calls only read it.
    static const std::bitset<0x10000> bits = [] {
        std::bitset<0x10000> b;
        for (const auto& [from, to] : kWordRanges) {
            // The counter is char32_t so that `u <= to` can turn false when a range ends at
            // 0xFFFF; a char16_t counter would wrap to 0 and never stop.
            for (char32_t u = from; u <= to; ++u) b.set(u);
        }
        b.set(u'_');
        return b;
    }();
    return bits;
}

// Word classes for Ctrl+arrows and double-click: a word is a run of one class. A surrogate
// is taken as part of a word: most characters beyond the first plane are letters.
enum { kBreak, kBlank, kWord, kOther };
int ClassOf(char16_t u) {
    if (IsBreak(u)) return kBreak;
    if (IsBlank(u)) return kBlank;
    // Both halves of a pair count as word units, so a run of one class never splits a pair.
    if (IsSurrogate(u) || WordUnits()[u]) return kWord;
    return kOther;
}

}  // namespace

// "a\r\nb" gives false; "a\nb" and a "\r" at the very end both give true.
bool HasLoneBreaks(std::u16string_view s) {
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] == u'\r') {
            if (i + 1 < n && s[i + 1] == u'\n') {
                ++i;
            } else {
                return true;
            }
        } else if (s[i] == u'\n') {
            return true;
        }
    }
    return false;
}

WideText WithCrLf(std::u16string_view s) {
    WideText out;
    // Leaves room for one added unit per eight; more breaks than that just grow the string.
    out.reserve(s.size() + s.size() / 8);
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = s[i];
        // "a\nb\r" becomes "a\r\nb\r\n", while an existing "\r\n" stays one break.
        if (u == u'\r' || u == u'\n') {
            out += u"\r\n";
            if (u == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
        } else {
            out += u;
        }
    }
    return out;
}

std::u16string ForClipboard(TextRef s) {
    std::u16string out;
    out.reserve(static_cast<std::size_t>(s.size()));
    for (Offset i = 0; i < s.size(); ++i) {
        // Drops the "\r" of each "\r\n", so "a\r\nb" becomes "a\nb"; a lone "\r" is kept.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;
        out += s[i];
    }
    return out;
}

bool IsTypable(std::u16string_view s) {
    // Empty text is rejected, and so is any text holding a tab, a break or DEL.
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char16_t u) { return u < 0x20 || u == 0x7F; });
}

TextRef EditBoxModel::selectedText() const {
    return text().substr(selectionStart(), selectionEnd() - selectionStart());
}

bool EditBoxModel::moveCaret(Offset pos, bool extend, bool upstream) {
    const Offset oldCaret = caret_, oldAnchor = anchor_;
    caret_ = snap(pos);
    if (!extend) anchor_ = caret_;
    upstream_ = upstream;
    // The typing step ends even when nothing moved.
    history_.endStep();
    return caret_ != oldCaret || anchor_ != oldAnchor;
}

bool EditBoxModel::move(CaretMove how, bool extend) {
    const bool collapse = hasSelection() && !extend;
    switch (how) {
    case CaretMove::NextChar: return moveCaret(collapse ? selectionEnd() : nextUnit(caret_), extend);
    case CaretMove::PreviousChar: return moveCaret(collapse ? selectionStart() : previousUnit(caret_), extend);
    case CaretMove::NextWord: return moveCaret(nextWord(caret_), extend);
    case CaretMove::PreviousWord: return moveCaret(previousWord(caret_), extend);
    case CaretMove::StartOfLine: return moveCaret(lines_.lineStart(caretLine()), extend);
    case CaretMove::EndOfLine: {
        const Offset line = caretLine();
        const Offset end = lines_.lineEnd(line);
        // At a wrap the end of the line is the next one's start; the caret stays on this one.
        return moveCaret(end, extend, end == lines_.lineNext(line) && lines_.hasLine(line + 1));
    }
    case CaretMove::StartOfDocument: return moveCaret(0, extend);
    case CaretMove::EndOfDocument: return moveCaret(size(), extend);
    }
    return false;
}

bool EditBoxModel::select(Offset anchor, Offset caret) {
    const Offset oldAnchor = anchor_;
    anchor_ = snap(anchor);
    // The anchor is set first; extend keeps it while the caret moves.
    return moveCaret(caret, true) || anchor_ != oldAnchor;
}

EditChange EditBoxModel::setText(BoxText text) {
    // The old text goes to the change record as it is, without a copy.
    EditChange change{0, lines_.setText(std::move(text)), size()};
    caret_ = anchor_ = 0;
    upstream_ = false;
    forgetHistory();
    return change;
}

EditChange EditBoxModel::append(TextRef text) {
    const Offset end = size();
    lines_.append(text);
    caret_ = anchor_ = size();
    upstream_ = false;
    forgetHistory();
    // The removed part is empty and inserted counts the added units.
    return {end, BoxText(), size() - end};
}

EditChange EditBoxModel::append(BoxText&& text) {
    if (size() > 0) return append(text.view());
    EditChange change = setText(std::move(text));
    // setText() put the caret at 0; an append leaves it at the end.
    caret_ = anchor_ = size();
    return change;
}

EditChange EditBoxModel::replace(Offset pos, Offset length, TextRef with, EditKind kind) {
    pos = std::clamp<Offset>(pos, 0, size());
    // For a size of 10, pos 8 and length 5 give length 2, and a negative pos becomes 0.
    length = std::clamp<Offset>(length, 0, size() - pos);
    if (length == 0 && with.empty()) return {};
    // The removed text is taken, and the history recorded, before the lines change, while the old
    // text and caret still exist.
    EditChange change{pos, BoxText(text().substr(pos, length)), with.size()};
    // The compact flag lets undo() narrow the text again.
    history_.record(pos, change.removed, with.size(), caret_, anchor_, kind, text().isCompact());
    lines_.replace(pos, length, with);
    caret_ = anchor_ = pos + with.size();
    upstream_ = false;
    return change;
}

EditChange EditBoxModel::backspace() {
    if (hasSelection()) return deleteSelection();
    const Offset from = previousUnit(caret_);
    // Across a "\r\n" or a pair, both units go at once.
    return replace(from, caret_ - from, {}, EditKind::Backspace);
}

EditChange EditBoxModel::deleteForward() {
    if (hasSelection()) return deleteSelection();
    return replace(caret_, nextUnit(caret_) - caret_, {}, EditKind::Delete);
}

EditChange EditBoxModel::deleteWordBackward() {
    if (hasSelection()) return deleteSelection();
    const Offset from = previousWord(caret_);
    return replace(from, caret_ - from, {}, EditKind::Other);
}

EditChange EditBoxModel::deleteWordForward() {
    if (hasSelection()) return deleteSelection();
    return replace(caret_, nextWord(caret_) - caret_, {}, EditKind::Other);
}

EditChange EditBoxModel::deleteSelection() {
    if (!hasSelection()) return {};
    return replaceSelection({}, EditKind::Other);
}

EditChange EditBoxModel::paste(std::u16string_view s) {
    if (s.empty()) return {};
    // Most pastes have only "\r\n" breaks or none: those go in without a copy.
    if (!HasLoneBreaks(s)) return replaceSelection(s, EditKind::Other);
    WideText withCrLf = WithCrLf(s);
    if (selectionStart() > 0 || selectionEnd() < size()) return replaceSelection(withCrLf, EditKind::Other);
    // In place of the whole text the copy itself goes in: a large paste is held once. A wide
    // text stays wide, as it would for any edit.
    BoxText with = text().isCompact() ? BoxText(std::move(withCrLf)) : BoxText::Wide(std::move(withCrLf));
    // Read before setText(), which replaces the text whose form this records.
    const bool compact = text().isCompact();
    const Offset n = with.size();
    EditChange change{0, lines_.setText(std::move(with)), n};
    history_.record(0, change.removed, n, caret_, anchor_, EditKind::Other, compact);
    caret_ = anchor_ = n;
    upstream_ = false;
    return change;
}

EditChange EditBoxModel::drop(Offset pos, bool upstream, std::u16string_view s) {
    if (s.empty()) return {};
    // Without extend the selection collapses at pos, so paste() inserts there.
    moveCaret(pos, false, upstream);
    return paste(s);
}

std::u16string EditBoxModel::copyText() const { return ForClipboard(selectedText()); }

EditChange EditBoxModel::commitComposition(Offset from, Offset length, std::u16string_view s) {
    if (length > 0 && !hasSelection()) {
        // `from` is relative to the caret: caret 10, from -2 and length 2 replace [8, 10).
        const Offset at = std::clamp<Offset>(caret_ + from, 0, size());
        return replace(at, length, s, EditKind::Typing);
    }
    return type(s);
}

EditChange EditBoxModel::undo() {
    UndoHistory::Step* step = history_.undo();
    if (!step) return {};
    EditChange change = swapIn(*step);
    // The text was compact before this step, so it is stored as bytes again if it still allows.
    if (step->compactBefore) lines_.narrow();
    caret_ = std::clamp<Offset>(step->caretBefore, 0, size());
    anchor_ = std::clamp<Offset>(step->anchorBefore, 0, size());
    upstream_ = false;
    return change;
}

EditChange EditBoxModel::redo() {
    UndoHistory::Step* step = history_.redo();
    if (!step) return {};
    EditChange change = swapIn(*step);
    // The caret goes after what the step put back.
    caret_ = anchor_ = std::min(step->pos + change.inserted, size());
    upstream_ = false;
    return change;
}

EditChange EditBoxModel::swapIn(UndoHistory::Step& step) {
    // Swaps the held and current text: a step at 5 with length 3 holding "xy" puts "xy" there,
    // then keeps the three removed units with length 2, so the next call reverses it.
    BoxText out(text().substr(step.pos, step.length));
    EditChange change{step.pos, out, step.held.size()};
    lines_.replace(step.pos, step.length, step.held);
    step.length = step.held.size();
    step.held = std::move(out);
    return change;
}

Offset EditBoxModel::nextUnit(Offset pos) const {
    const Offset n = size();
    if (pos >= n) return n;
    if (pos + 1 < n) {
        // A "\r\n" or a valid pair is one step of two; a lone half is stepped over as one unit.
        if (at(pos) == u'\r' && at(pos + 1) == u'\n') return pos + 2;
        if (IsHighSurrogate(at(pos)) && IsLowSurrogate(at(pos + 1))) return pos + 2;
    }
    return pos + 1;
}

Offset EditBoxModel::previousUnit(Offset pos) const {
    if (pos <= 0) return 0;
    pos = std::min(pos, size());
    if (pos >= 2) {
        // Mirrors nextUnit(), looking at the two units before pos.
        if (at(pos - 1) == u'\n' && at(pos - 2) == u'\r') return pos - 2;
        if (IsLowSurrogate(at(pos - 1)) && IsHighSurrogate(at(pos - 2))) return pos - 2;
    }
    return pos - 1;
}

Offset EditBoxModel::snap(Offset pos) const {
    pos = std::clamp<Offset>(pos, 0, size());
    if (pos > 0 && pos < size()) {
        // A position between "\r" and "\n", or between the halves of a pair, moves back to the
        // start of that unit.
        if (at(pos) == u'\n' && at(pos - 1) == u'\r') return pos - 1;
        if (IsLowSurrogate(at(pos)) && IsHighSurrogate(at(pos - 1))) return pos - 1;
    }
    return pos;
}

Offset EditBoxModel::nextWord(Offset pos) const {
    const Offset n = size();
    if (pos >= n) return n;
    const int cls = ClassOf(at(pos));
    // A break is one word of its own: "\r\n" is passed whole, then any blanks after it.
    if (cls == kBreak) {
        pos = nextUnit(pos);
    } else if (cls != kBlank) {
        while (pos < n && ClassOf(at(pos)) == cls) ++pos;
    }
    while (pos < n && ClassOf(at(pos)) == kBlank) ++pos;
    // In "foo  bar", from 0 this skips "foo" and both blanks and gives 5.
    return snap(pos);
}

Offset EditBoxModel::previousWord(Offset pos) const {
    pos = std::min(pos, size());
    while (pos > 0 && ClassOf(at(pos - 1)) == kBlank) --pos;
    if (pos == 0) return 0;
    const int cls = ClassOf(at(pos - 1));
    // A break before pos is one word: this steps back over it alone.
    if (cls == kBreak) return previousUnit(pos);
    while (pos > 0 && ClassOf(at(pos - 1)) == cls) --pos;
    return snap(pos);
}

void EditBoxModel::wordAt(Offset pos, Offset* start, Offset* end) const {
    *start = *end = pos;
    Offset i = pos;
    // At the end or on a break, the unit before is used unless it is the start or a break too,
    // which gives an empty range at pos.
    if (i >= size() || IsBreak(at(i))) {
        if (i == 0 || IsBreak(at(i - 1))) return;
        --i;
    }
    const int cls = ClassOf(at(i));
    // Grows both ways over units of the class at i; snapping keeps the edges on caret stops.
    Offset s = i, e = i;
    while (s > 0 && ClassOf(at(s - 1)) == cls) --s;
    while (e < size() && ClassOf(at(e)) == cls) ++e;
    *start = snap(s);
    *end = snap(e);
}

}  // namespace marvek

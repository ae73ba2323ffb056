#include "editing/edit_box_model.h"

#include <algorithm>

namespace marvek {

namespace {

bool IsBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0x3000; }

// Word classes for Ctrl+arrows and double-click: a word is a run of one class.
enum { kBreak, kBlank, kWord, kOther };
int ClassOf(QChar c) {
    if (IsBreak(c)) return kBreak;
    if (IsBlank(c)) return kBlank;
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == QLatin1Char('_')) return kWord;
    return kOther;
}

}  // namespace

QString EditBoxModel::selectedText() const { return text().mid(selectionStart(), selectionEnd() - selectionStart()); }

bool EditBoxModel::moveCaret(qsizetype pos, bool extend, bool upstream) {
    const qsizetype oldCaret = caret_, oldAnchor = anchor_;
    caret_ = snap(pos);
    if (!extend) anchor_ = caret_;
    upstream_ = upstream;
    mergeTyping_ = false;
    return caret_ != oldCaret || anchor_ != oldAnchor;
}

bool EditBoxModel::select(qsizetype anchor, qsizetype caret) {
    const qsizetype oldAnchor = anchor_;
    anchor_ = snap(anchor);
    return moveCaret(caret, true) || anchor_ != oldAnchor;
}

EditChange EditBoxModel::setText(const QString& text) {
    EditChange change{0, lines_.text(), text};  // shares the strings, copies nothing
    lines_.setText(text);
    caret_ = anchor_ = 0;
    upstream_ = false;
    forgetHistory();
    return change;
}

EditChange EditBoxModel::append(const QString& text) {
    EditChange change{lines_.size(), QString(), text};
    lines_.append(text);
    caret_ = anchor_ = lines_.size();
    upstream_ = false;
    forgetHistory();
    return change;
}

EditChange EditBoxModel::replace(qsizetype pos, qsizetype length, const QString& with, EditKind kind) {
    const QString& t = lines_.text();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    length = std::clamp<qsizetype>(length, 0, t.size() - pos);
    if (length == 0 && with.isEmpty()) return {};
    EditChange change{pos, t.mid(pos, length), with};

    bool merged = false;
    if (mergeTyping_ && !undo_.empty() && undo_.back().kind == kind) {
        Step& last = undo_.back();
        if (kind == EditKind::Typing && length == 0 && last.pos + last.inserted.size() == pos) {
            last.inserted += with;
            merged = true;
        } else if (kind == EditKind::Backspace && with.isEmpty() && last.inserted.isEmpty() &&
                   pos + length == last.pos) {
            last.removed.prepend(change.removed);
            last.pos = pos;
            merged = true;
        } else if (kind == EditKind::Delete && with.isEmpty() && last.inserted.isEmpty() && pos == last.pos) {
            last.removed.append(change.removed);
            merged = true;
        }
    }
    if (!merged) undo_.push_back({pos, change.removed, with, caret_, anchor_, kind});
    redo_.clear();

    lines_.replace(pos, length, with);
    caret_ = anchor_ = pos + with.size();
    upstream_ = false;
    mergeTyping_ = kind != EditKind::Other;
    return change;
}

EditChange EditBoxModel::undo() {
    if (undo_.empty()) return {};
    Step step = std::move(undo_.back());
    undo_.pop_back();
    EditChange change{step.pos, step.inserted, step.removed};
    lines_.replace(step.pos, step.inserted.size(), step.removed);
    caret_ = std::clamp<qsizetype>(step.caretBefore, 0, lines_.size());
    anchor_ = std::clamp<qsizetype>(step.anchorBefore, 0, lines_.size());
    upstream_ = false;
    mergeTyping_ = false;
    redo_.push_back(std::move(step));
    return change;
}

EditChange EditBoxModel::redo() {
    if (redo_.empty()) return {};
    Step step = std::move(redo_.back());
    redo_.pop_back();
    EditChange change{step.pos, step.removed, step.inserted};
    lines_.replace(step.pos, step.removed.size(), step.inserted);
    caret_ = anchor_ = std::min(step.pos + step.inserted.size(), lines_.size());
    upstream_ = false;
    mergeTyping_ = false;
    undo_.push_back(std::move(step));
    return change;
}

void EditBoxModel::forgetHistory() {
    undo_.clear();
    redo_.clear();
    mergeTyping_ = false;
}

qsizetype EditBoxModel::nextUnit(qsizetype pos) const {
    const QString& t = text();
    if (pos >= t.size()) return t.size();
    if (pos + 1 < t.size()) {
        if (t[pos] == QLatin1Char('\r') && t[pos + 1] == QLatin1Char('\n')) return pos + 2;
        if (t[pos].isHighSurrogate() && t[pos + 1].isLowSurrogate()) return pos + 2;
    }
    return pos + 1;
}

qsizetype EditBoxModel::previousUnit(qsizetype pos) const {
    const QString& t = text();
    if (pos <= 0) return 0;
    pos = std::min(pos, t.size());
    if (pos >= 2) {
        if (t[pos - 1] == QLatin1Char('\n') && t[pos - 2] == QLatin1Char('\r')) return pos - 2;
        if (t[pos - 1].isLowSurrogate() && t[pos - 2].isHighSurrogate()) return pos - 2;
    }
    return pos - 1;
}

qsizetype EditBoxModel::snap(qsizetype pos) const {
    const QString& t = text();
    pos = std::clamp<qsizetype>(pos, 0, t.size());
    if (pos > 0 && pos < t.size()) {
        if (t[pos] == QLatin1Char('\n') && t[pos - 1] == QLatin1Char('\r')) return pos - 1;
        if (t[pos].isLowSurrogate() && t[pos - 1].isHighSurrogate()) return pos - 1;
    }
    return pos;
}

qsizetype EditBoxModel::nextWord(qsizetype pos) const {
    const QString& t = text();
    const qsizetype n = t.size();
    if (pos >= n) return n;
    const int cls = ClassOf(t[pos]);
    if (cls == kBreak) {
        pos = nextUnit(pos);
    } else if (cls != kBlank) {
        while (pos < n && ClassOf(t[pos]) == cls) ++pos;
    }
    while (pos < n && ClassOf(t[pos]) == kBlank) ++pos;
    return snap(pos);
}

qsizetype EditBoxModel::previousWord(qsizetype pos) const {
    const QString& t = text();
    pos = std::min(pos, t.size());
    while (pos > 0 && ClassOf(t[pos - 1]) == kBlank) --pos;
    if (pos == 0) return 0;
    const int cls = ClassOf(t[pos - 1]);
    if (cls == kBreak) return previousUnit(pos);
    while (pos > 0 && ClassOf(t[pos - 1]) == cls) --pos;
    return snap(pos);
}

void EditBoxModel::wordAt(qsizetype pos, qsizetype* start, qsizetype* end) const {
    const QString& t = text();
    *start = *end = pos;
    qsizetype i = pos;
    if (i >= t.size() || IsBreak(t[i])) {
        if (i == 0 || IsBreak(t[i - 1])) return;
        --i;
    }
    const int cls = ClassOf(t[i]);
    qsizetype s = i, e = i;
    while (s > 0 && ClassOf(t[s - 1]) == cls) --s;
    while (e < t.size() && ClassOf(t[e]) == cls) ++e;
    *start = snap(s);
    *end = snap(e);
}

}  // namespace marvek

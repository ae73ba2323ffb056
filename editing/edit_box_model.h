// EditBoxModel: what an edit box edits, without the widget.
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

#include "editing/edit_box_lines.h"

namespace marvek {

// One change of the text: at `pos`, `removed` gave way to `inserted`. Every
// edit of the model returns one, and the widget raises its notifications
// from it.
struct EditChange {
    qsizetype pos = 0;
    QString removed;
    QString inserted;

    bool isEmpty() const { return removed.isEmpty() && inserted.isEmpty(); }
};

// The text and its visual lines, the caret and the selection's anchor,
// movement by caret units and words, and the undo history. Offsets count
// UTF-16 code units of text(); the caret never stops inside a "\r\n" or a
// surrogate pair. No widget and no view: a box shows a model, and tests
// drive one without a window.
class EditBoxModel {
public:
    // How an edit joins the undo step before it: typing, Backspace and Delete
    // in a row make one step each; anything else is a step of its own.
    enum class EditKind { Typing, Backspace, Delete, Other };

    const QString& text() const { return lines_.text(); }
    qsizetype size() const { return lines_.size(); }
    // The lines are the model's; the box sets their font and width.
    EditBoxLines& lines() { return lines_; }
    const EditBoxLines& lines() const { return lines_; }

    qsizetype caret() const { return caret_; }
    qsizetype anchor() const { return anchor_; }
    // The caret shows at the end of a wrapped line rather than the next one's start.
    bool isUpstream() const { return upstream_; }
    bool hasSelection() const { return caret_ != anchor_; }
    qsizetype selectionStart() const { return std::min(caret_, anchor_); }
    qsizetype selectionEnd() const { return std::max(caret_, anchor_); }
    QString selectedText() const;
    qsizetype caretLine() const { return lines_.lineAt(caret_, upstream_); }

    // Moves the caret to `pos` (snapped to a caret stop), with the anchor
    // too unless `extend`; ends the typing step. Returns whether the caret
    // or the anchor moved.
    bool moveCaret(qsizetype pos, bool extend, bool upstream = false);
    // Selects from `anchor` to `caret`, both clamped and snapped.
    bool select(qsizetype anchor, qsizetype caret);

    // Replaces the whole text: caret at the start, history forgotten.
    EditChange setText(const QString& text);
    // Adds at the end: caret after it, history forgotten.
    EditChange append(const QString& text);
    // Replaces [pos, pos + length) with `with` as an undoable edit and puts
    // the caret after it. An empty change when nothing changes.
    EditChange replace(qsizetype pos, qsizetype length, const QString& with, EditKind kind);
    // Replaces the selection, or inserts at the caret.
    EditChange replaceSelection(const QString& with, EditKind kind) {
        return replace(selectionStart(), selectionEnd() - selectionStart(), with, kind);
    }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Each takes back or redoes one step and restores its caret.
    EditChange undo();
    EditChange redo();
    void forgetHistory();
    // Typing after this starts a new undo step.
    void endTypingStep() { mergeTyping_ = false; }

    // Caret stops and words. A "\r\n" and a surrogate pair are one unit.
    qsizetype nextUnit(qsizetype pos) const;
    qsizetype previousUnit(qsizetype pos) const;
    qsizetype snap(qsizetype pos) const;
    qsizetype nextWord(qsizetype pos) const;
    qsizetype previousWord(qsizetype pos) const;
    // The word (a run of one class of characters) at or before `pos`.
    void wordAt(qsizetype pos, qsizetype* start, qsizetype* end) const;

private:
    struct Step {
        qsizetype pos;
        QString removed;
        QString inserted;
        qsizetype caretBefore;
        qsizetype anchorBefore;
        EditKind kind;
    };

    EditBoxLines lines_;
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    bool upstream_ = false;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool mergeTyping_ = false;
};

}  // namespace marvek

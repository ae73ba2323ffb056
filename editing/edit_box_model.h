// EditBoxModel: what an edit box edits, and the commands that edit it, without a widget.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "editing/box_text.h"
#include "editing/edit_box_lines.h"
#include "editing/undo_history.h"
#include "editing/utf16.h"

namespace marvek {

// One change of the text: at `pos`, `removed` gave way to `inserted` units, which the model's
// text holds from `pos` on until the next edit. Every edit of the model returns one, and the
// front end raises its notifications from it. `removed` keeps the form the text had.
struct EditChange {
    Offset pos = 0;
    BoxText removed;
    Offset inserted = 0;

    bool isEmpty() const { return removed.empty() && inserted == 0; }
    // What was inserted, read from the model's text.
    TextRef insertedIn(const BoxText& text) const { return text.substr(pos, inserted); }
};

// Where a caret movement that needs no view goes.
enum class CaretMove {
    NextChar, PreviousChar, NextWord, PreviousWord, StartOfLine, EndOfLine, StartOfDocument, EndOfDocument,
};

// Line breaks on their way in and out. Inside a box a break is "\r\n"; other programs on the
// desktop may give and expect "\n".
bool HasLoneBreaks(std::u16string_view s);
WideText WithCrLf(std::u16string_view s);
std::u16string ForClipboard(TextRef s);
// Whether typed text goes into a box: no control characters.
bool IsTypable(std::u16string_view s);

// The text and its visual lines, the caret and the selection's anchor, movement by caret
// units, words and lines, the edit commands and the undo history. Offsets count UTF-16 code
// units of text(); the caret never stops inside a "\r\n" or a surrogate pair. No widget and
// no view: a box shows a model, and tests drive one without a window.
class EditBoxModel {
public:
    using EditKind = marvek::EditKind;

    // Compact or wide as the text allows; either form reads as UTF-16 code units.
    const BoxText& text() const { return lines_.text(); }
    Offset size() const { return lines_.size(); }
    // The lines are the model's; the front end sets their widths and wrap width.
    EditBoxLines& lines() { return lines_; }
    const EditBoxLines& lines() const { return lines_; }

    Offset caret() const { return caret_; }
    Offset anchor() const { return anchor_; }
    // The caret shows at the end of a wrapped line rather than the next one's start.
    bool isUpstream() const { return upstream_; }
    bool hasSelection() const { return caret_ != anchor_; }
    Offset selectionStart() const { return std::min(caret_, anchor_); }
    Offset selectionEnd() const { return std::max(caret_, anchor_); }
    // Valid until the next edit.
    TextRef selectedText() const;
    Offset caretLine() const { return lines_.lineAt(caret_, upstream_); }

    // Moves the caret to `pos` (snapped to a caret stop), with the anchor too unless
    // `extend`; ends the typing step. Returns whether the caret or the anchor moved.
    bool moveCaret(Offset pos, bool extend, bool upstream = false);
    // A movement by units, words, lines or to either end. A collapsing move of a
    // selection by a character lands on its edge.
    bool move(CaretMove how, bool extend);
    // Selects from `anchor` to `caret`, both clamped and snapped.
    bool select(Offset anchor, Offset caret);
    bool selectAll() { return select(0, size()); }

    // Replaces the whole text: caret at the start, history forgotten.
    EditChange setText(BoxText text);
    EditChange setText(std::u16string text) { return setText(BoxText(std::move(text))); }
    // Adds at the end: caret after it, history forgotten. An empty model takes over the
    // buffer of a text given as an rvalue: a listing of many megabytes is not copied.
    EditChange append(TextRef text);
    EditChange append(BoxText&& text);
    EditChange append(std::u16string&& text) { return append(BoxText(std::move(text))); }
    EditChange append(WideText&& text) { return append(BoxText(std::move(text))); }
    // Replaces [pos, pos + length) with `with` as an undoable edit and puts the caret after
    // it. An empty change when nothing changes.
    EditChange replace(Offset pos, Offset length, TextRef with, EditKind kind);
    // Replaces the selection, or inserts at the caret.
    EditChange replaceSelection(std::u16string_view with, EditKind kind) {
        return replace(selectionStart(), selectionEnd() - selectionStart(), with, kind);
    }

    // The user's edits, each by the rules its key has.
    EditChange type(std::u16string_view s) { return replaceSelection(s, EditKind::Typing); }
    EditChange insertBreak() { return type(u"\r\n"); }
    // The selection, or the unit before / after the caret.
    EditChange backspace();
    EditChange deleteForward();
    // The selection, or up to the start of the word before / the next word's start.
    EditChange deleteWordBackward();
    EditChange deleteWordForward();
    EditChange deleteSelection();
    // Text from the clipboard or dropped at `pos`, with its breaks made "\r\n": one step.
    EditChange paste(std::u16string_view s);
    EditChange drop(Offset pos, bool upstream, std::u16string_view s);
    // The selection as other programs take it; empty without one.
    std::u16string copyText() const;
    // An input method's result: replaces `length` units from `from` relative to the caret
    // (none when there is a selection), or the selection, as typing does.
    EditChange commitComposition(Offset from, Offset length, std::u16string_view s);

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Each takes back or redoes one step and restores its caret.
    EditChange undo();
    EditChange redo();
    void forgetHistory() { history_.clear(); }
    // Typing after this starts a new undo step.
    void endTypingStep() { history_.endStep(); }

    // Caret stops and words. A "\r\n" and a surrogate pair are one unit.
    Offset nextUnit(Offset pos) const;
    Offset previousUnit(Offset pos) const;
    Offset snap(Offset pos) const;
    Offset nextWord(Offset pos) const;
    Offset previousWord(Offset pos) const;
    // The word (a run of one class of characters) at or before `pos`.
    void wordAt(Offset pos, Offset* start, Offset* end) const;

private:
    char16_t at(Offset i) const { return text()[i]; }
    // Puts the step's text in place of what it stands for and keeps that instead.
    EditChange swapIn(UndoHistory::Step& step);

    EditBoxLines lines_;
    Offset caret_ = 0;
    Offset anchor_ = 0;
    bool upstream_ = false;
    UndoHistory history_;
};

}  // namespace marvek

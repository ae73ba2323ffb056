// What the window's logic needs of a front end's window: the edit boxes' texts and
// selections, the linked highlight, the status bar and the caption. A box's text is as the box
// stores it: its bytes while every character is ASCII, else UTF-16 code units; offsets count
// code units, which for ASCII are the bytes.
//
// The front end reports what the user does to the logic by a call (WindowLogic::boxEdited and
// selectionChanged); what the logic writes through the surface it notes itself, and the
// surface does not report it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "editing/box_text.h"
#include "links/boxes.h"
#include "links/run_map.h"

namespace marvek {

class WindowSurface {
public:
    using Range = RunMap::Range;

    virtual ~WindowSurface() = default;

    // Valid until that box changes.
    virtual TextRef boxText(Box box) const = 0;
    // Replaces the whole content: caret at the start, nothing selected, view at the top, no
    // undo. The box takes the text's storage over and gives back the text it held.
    virtual BoxText setBoxText(Box box, BoxText text) = 0;
    // Adds at the end: caret after it, view following, no undo. An empty box takes the
    // text's storage over.
    virtual void appendBoxText(Box box, BoxText text) = 0;
    // The selection as [from, to); empty for a bare caret.
    virtual Range selection(Box box) const = 0;
    // The quieter highlight of what belongs to a selection in another box, named linkedTo for
    // screen readers; an empty range removes it.
    virtual void setLinkedRange(Box box, Range range, std::u16string_view linkedTo) = 0;

    // Shown in the status bar's first pane in place of its text until set empty again.
    virtual void setNotice(std::u16string_view notice) = 0;
    // A pane at the bar's right end, width pixels wide (-1: to the bar's end).
    virtual void addStatusPane(std::u16string_view text, std::int32_t width) = 0;
    // The conversions use code page id from now on: the status bar's first pane shows banner,
    // which names it, and what a screen reader hears of the window names it too.
    virtual void showCodePage(CodePageId id, std::u16string_view banner) = 0;

    virtual void setCaption(std::u16string_view caption) = 0;
    // The outer width, frame included.
    virtual std::int32_t windowWidth() const = 0;
    // The look of the controls, by its scheme number.
    virtual void setLook(std::int32_t scheme) = 0;
    // Calls WindowLogic::spareWork() when the window has nothing else to do, until it says
    // nothing remains; never while input waits.
    virtual void workInSpareTime() {}
};

}  // namespace marvek

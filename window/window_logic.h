// The window's logic: the handlers the description binds to the window's events, run against
// the surface a front end implements, with the code page it brings. The same on every front end.
#pragma once

#include <cstdint>
#include <string>

#include "core/code_pages.h"
#include "core/text.h"
#include "window/code_page.h"
#include "window/garbled_text.h"
#include "window/link_session.h"
#include "window/window_surface.h"

namespace marvek {

// "936 (GBK)": a code page as menus and the banner name it.
std::string CodePageLabel(CodePageId id);
// The status bar's first pane, naming the code page the conversions use (UTF-8).
std::u16string Banner(CodePageId id);

class WindowLogic {
public:
    WindowLogic(WindowSurface& surface, const CodePage& codePage, CodePageId start)
        : surface_(surface), codePage_(codePage), codePageId_(start), links_(surface, codePage, start) {}
    WindowLogic(const WindowLogic&) = delete;
    WindowLogic& operator=(const WindowLogic&) = delete;

    // The handlers.
    void OnCreated();
    void OnTextToHexClicked();
    void OnHexToTextClicked();
    void OnRemoveSpacesUpperClicked();
    void OnRemoveSpacesLowerClicked();

    // What the front end reports: the user changed a box's text; a box's selection or caret
    // moved. Not for the logic's own writes, which it notes as it makes them.
    void boxEdited(Box box);
    void selectionChanged(Box box) { links_.selectionChanged(box); }

    // A box's text in the code page. Line breaks are the two bytes 0D 0A in a Text, whatever
    // the box holds inside. ASCII is itself in every code page offered, so a text of ASCII
    // goes into a box as its bytes (the box takes the Text's buffer), and out of one as they are.
    Text GetEditText(Box box) const;
    void SetEditText(Box box, Text text);
    void AppendEditText(Box box, Text text);
    void SetWindowCaption(const Text& caption);
    std::int32_t GetWindowWidth() const;
    void AddStatusPane(const Text& text, std::int32_t width);

    // The code page the conversions use, for this run only. A change keeps the boxes' texts,
    // ends the linked highlight and any notice as an edit does, and tells the surface once.
    CodePageId codePage() const { return codePageId_; }
    void setCodePage(CodePageId id);

    // For the commands of a box's menu, which read the boxes and tell through the status bar.
    WindowSurface& surface() const { return surface_; }
    const CodePage& codePageConverter() const { return codePage_; }
    // 乱码还原: the text it looks at (编辑框1's selection, else its whole text), whether that
    // holds anything to try, the candidates for it among every code page offered, and a
    // candidate shown as the steps by hand would: 编辑框2 gets the listing of the text in
    // `wrong` (as 按钮1 there), the code page becomes `right`, 编辑框3 gets the text read from
    // the listing (as 按钮2), and the notice names both code pages.
    std::u16string garbledSource() const;
    bool mayBeGarbled() const;
    GarbleAnalysis findGarbleOrigins() const;
    void showGarbleRepair(CodePageId wrong, CodePageId right);

    LinkSession& linkSession() { return links_; }

    // Spare time, a step at a time: the memory the next button will need, made ready so that
    // even a process's first click finds it warm (core/alloc.h). Whether more remains.
    bool spareWork();

private:
    // What the next click is likely to be, and so what spareWork makes ready.
    enum class NextClick { kNone, kTextToHex, kHexToText };
    void expect(NextClick next);
    // 编辑框1's selection as a range to encode, or the whole box.
    WindowSurface::Range garbledRange() const;
    // 按钮3 and 按钮4.
    void RemoveListingSpaces();
    // The text as a box stores it: its bytes when they are all ASCII (a Text given as an
    // rvalue gives its buffer), else decoded.
    BoxText ForBox(const Text& text) const;
    BoxText ForBox(Text&& text) const;
    // Puts a text into a box, in place of its content or after it; the box's links end.
    enum class Put { kReplace, kAppend };
    void put(Box box, BoxText text, Put how);

    WindowSurface& surface_;
    const CodePage& codePage_;
    CodePageId codePageId_;
    LinkSession links_;
    NextClick next_ = NextClick::kNone;
    bool wished_ = false;  // the wishes for next_ are made
    std::uint64_t sourceSize_ = 0;  // 编辑框1's size at its last edit
};

}  // namespace marvek

// The platform's EDIT messages that programs, tools and screen readers send to the Win32 edit
// box, answered from the shared controller.
#include <algorithm>
#include <climits>
#include <cwchar>
#include <windowsx.h>

#include "win32/edit_box.h"

namespace marvek {
namespace {

// Reads wchar_t text as UTF-16 code units without copying it; this needs wchar_t to be 16 bits
// wide, as it is on Windows.
std::u16string_view Units(const wchar_t* s, std::size_t n) { return {reinterpret_cast<const char16_t*>(s), n}; }

}  // namespace

// The platform's EDIT messages that programs and tools send.
std::optional<LRESULT> EditBox::textMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    // Each handled message returns its answer; any other returns std::nullopt, so the caller knows
    // it went unanswered here.
    switch (msg) {
    // The length is capped at INT_MAX, so even a huge text gives a non-negative count.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(std::min<Offset>(model().size(), INT_MAX));
    case WM_GETTEXT: {
        // wp is the buffer's size in characters, terminator included; a buffer of size zero gets
        // nothing written, not even the zero.
        if (wp == 0) return 0;
        // One slot is kept for the terminator. With wp = 5 and a 10-unit text, n = 4 units are
        // copied and out[4] gets the zero.
        const std::size_t n = std::min<std::size_t>(wp - 1, static_cast<std::size_t>(model().size()));
        auto* out = reinterpret_cast<wchar_t*>(lp);
        model().text().substr(0, static_cast<Offset>(n)).copyTo(reinterpret_cast<char16_t*>(out));
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT: {
        const auto* s = reinterpret_cast<const wchar_t*>(lp);
        // A null lp empties the box; otherwise the string is read up to its terminator.
        setText(BoxText(s ? std::u16string(Units(s, wcslen(s))) : std::u16string()));
        return TRUE;
    }
    case EM_GETSEL: {
        // The optional DWORD pointers get both ends in full, but the packed return clamps each end
        // to 0xFFFF. A start of 70000 therefore reads 65535 in the return and 70000 through the
        // pointer.
        const auto s0 = static_cast<DWORD>(model().selectionStart()), s1 = static_cast<DWORD>(model().selectionEnd());
        if (wp) *reinterpret_cast<DWORD*>(wp) = s0;
        if (lp) *reinterpret_cast<DWORD*>(lp) = s1;
        return MAKELRESULT(std::min<DWORD>(s0, 0xFFFF), std::min<DWORD>(s1, 0xFFFF));
    }
    case EM_SETSEL: {
        // Both arguments are read as signed ints, so a wp of 0xFFFFFFFF becomes -1.
        const auto start = static_cast<long long>(static_cast<int>(wp)), end = static_cast<long long>(static_cast<int>(lp));
        // A negative start drops the selection and leaves an empty one at the caret.
        if (start < 0) {
            select(model().caret(), model().caret());
        } else {
            // A negative end reaches to the end of the text, so (0, -1) selects everything.
            select(start, end < 0 ? model().size() : end);
        }
        return 0;
    }
    case EM_REPLACESEL: {
        const auto* s = reinterpret_cast<const wchar_t*>(lp);
        // A null lp replaces the selection with nothing, which deletes it.
        ctl_.replaceSelection(s ? Units(s, wcslen(s)) : std::u16string_view());
        return 0;
    }
    case EM_SCROLLCARET: ctl_.showCaret(); return TRUE;
    case EM_SETREADONLY: {
        // The style bit is flipped in place. The frame is then redrawn and readers are told the
        // state changed, because the paint code picks its colours from the read-only state.
        const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
        SetWindowLongW(hwnd_, GWL_STYLE, wp ? style | ES_READONLY : style & ~ES_READONLY);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
        return TRUE;
    }
    // Answered as handled, while the box keeps no limit at all.
    case EM_LIMITTEXT: return 0;  // no limit of its own
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(ctl_.topLine());
    case EM_CANUNDO: return model().canUndo();
    case EM_EMPTYUNDOBUFFER: ctl_.forgetHistory(); return 0;
    case EM_UNDO:
    case WM_UNDO: ctl_.run(EditAction::Undo); return TRUE;
    case WM_COPY: ctl_.copy(); return 0;
    case WM_CUT: ctl_.cut(); return 0;
    case WM_PASTE: ctl_.paste(); return 0;
    case WM_CLEAR:
        // Without a selection WM_CLEAR does nothing, so it never deletes the character at the
        // caret.
        if (model().hasSelection()) ctl_.run(EditAction::Delete);
        return 0;
    }
    return std::nullopt;
}

// Lines as the box shows them, wrapped, for screen readers that read an edit by the line and
// the character at the caret. -1 stands for the caret or the selection.
std::optional<LRESULT> EditBox::lineMessage(UINT msg, [[maybe_unused]] WPARAM wp, [[maybe_unused]] LPARAM lp) {
    switch (msg) {
    // Counts the wrapped lines the view shows, not the hard line breaks.
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lines().lineCount());
    case EM_LINEFROMCHAR: {
        const int pos = static_cast<int>(wp);
        // A position past the end is clamped to the text's size, which gives the last line.
        if (pos >= 0) return static_cast<LRESULT>(lines().lineAt(std::min<Offset>(pos, model().size())));
        // A negative wp means the line of the selection's start, or the caret's line when nothing
        // is selected.
        return static_cast<LRESULT>(model().hasSelection() ? lines().lineAt(model().selectionStart()) : model().caretLine());
    }
    case EM_LINEINDEX: {
        // A negative wp means the caret's line; a line that does not exist gives -1.
        const Offset line = static_cast<int>(wp) < 0 ? model().caretLine() : static_cast<Offset>(static_cast<int>(wp));
        return lines().hasLine(line) ? static_cast<LRESULT>(lines().lineStart(line)) : -1;
    }
    case EM_LINELENGTH: {
        if (static_cast<int>(wp) < 0) {
            // What the selection leaves of the lines it touches.
            const Offset s0 = model().selectionStart(), s1 = model().selectionEnd();
            // Example: a line spans 10..30 and the selection is 14..20 on that same line. The
            // answer is (14-10)+(30-20) = 14 unselected characters.
            return static_cast<LRESULT>(s0 - lines().lineStart(lines().lineAt(s0)) + lines().lineEnd(lines().lineAt(s1)) - s1);
        }
        // Here wp is a character position, not a line number: the answer is the length of that
        // position's line, and a position past the end counts as being in the last line.
        const Offset line = lines().lineAt(std::min<Offset>(static_cast<int>(wp), model().size()));
        return static_cast<LRESULT>(lines().lineEnd(line) - lines().lineStart(line));
    }
    case EM_GETLINE: {
        // The buffer's first word gives its size in characters; no terminating zero.
        const Offset line = static_cast<int>(wp);
        auto* out = reinterpret_cast<wchar_t*>(lp);
        // A null buffer or a line out of range copies nothing and returns 0.
        if (!out || !lines().hasLine(line)) return 0;
        const Offset start = lines().lineStart(line);
        // Copies the smaller of the buffer's size and the line's length; the copied text
        // overwrites the size word.
        const Offset n = std::min<Offset>(*reinterpret_cast<const WORD*>(out), lines().lineEnd(line) - start);
        model().text().substr(start, n).copyTo(reinterpret_cast<char16_t*>(out));
        return static_cast<LRESULT>(n);
    }
    case EM_POSFROMCHAR: {
        // As the platform's edit: -1 from the end of the text on.
        const Offset pos = static_cast<int>(wp);
        // The position equal to the size, just past the last character, also gives -1, since pos
        // must be below the size.
        if (pos < 0 || pos >= model().size()) return -1;
        const RECT r = textRect();
        double x;
        int y;
        // pointOf gives the point inside the text area, and the text rectangle's corner turns it
        // into client coordinates. Each coordinate is cut to a signed 16-bit value, so a negative
        // one survives the packing.
        ctl_.pointOf(pos, false, &x, &y);
        return MAKELRESULT(static_cast<WORD>(static_cast<short>(r.left + static_cast<int>(x))),
                           static_cast<WORD>(static_cast<short>(r.top + y)));
    }
    case EM_CHARFROMPOS: {
        bool upstream = false;
        const POINT p = inText(lp);
        // The upstream flag set by positionAt goes to lineAt with the position, so that flag
        // decides the line where a position could belong to two.
        const Offset pos = ctl_.positionAt(p.x, p.y, &upstream);
        const Offset line = lines().lineAt(pos, upstream);
        // Both halves are clamped to 0xFFFF so they fit the packed result.
        return MAKELRESULT(std::min<Offset>(pos, 0xFFFF), std::min<Offset>(line, 0xFFFF));
    }
    }
    return std::nullopt;
}

}  // namespace marvek

#include "win32/box_clipboard.h"

#include <algorithm>
#include <cwchar>

#include "win32/error_box.h"

namespace marvek {

namespace {

// The clipboard may be held for a moment by another program.
bool OpenClipboardSoon(HWND owner) {
    for (int i = 0; i < 20; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(5);
    }
    return false;
}

}  // namespace

bool BoxClipboard::hasText() const { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

void BoxClipboard::readText(const std::function<void(std::u16string_view)>& take) {
    if (!OpenClipboardSoon(owner_)) return;
    // Read in place: a copy of our own first would touch as many fresh pages again, which
    // under Wine costs as much as the copy itself.
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(mem))) {
            take({reinterpret_cast<const char16_t*>(p), wcsnlen(p, GlobalSize(mem) / sizeof(wchar_t))});
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
}

void BoxClipboard::offerText(const EditBoxModel& model, Offset from, Offset to) {
    // Windows programs take line breaks as "\r\n", which is what the box holds.
    const TextRef s = model.text().substr(from, to - from);
    if (!OpenClipboardSoon(owner_)) return;
    EmptyClipboard();
    const SIZE_T bytes = (static_cast<SIZE_T>(s.size()) + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    // Only memory makes it fail: a request of the program's own, reported as such.
    if (!mem) ReportAllocFailure(static_cast<std::int64_t>(bytes));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    s.copyTo(reinterpret_cast<char16_t*>(p));
    p[s.size()] = 0;
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

void BoxClipboard::offerAscii(std::string_view text) {
    std::size_t breaks = 0;
    for (const char c : text) breaks += c == '\n';
    if (!OpenClipboardSoon(owner_)) return;
    EmptyClipboard();
    const SIZE_T bytes = (static_cast<SIZE_T>(text.size() + breaks) + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) ReportAllocFailure(static_cast<std::int64_t>(bytes));
    auto* p = static_cast<wchar_t*>(GlobalLock(mem));
    for (const char c : text) {
        if (c == '\n') *p++ = L'\r';
        *p++ = static_cast<unsigned char>(c);
    }
    *p = 0;
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

}  // namespace marvek

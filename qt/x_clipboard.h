// The clipboard's text as UTF-8, read from X directly on a connection of its own. Qt's own read
// decodes every text into a QString, two bytes a character beside the bytes it came in, and
// learns the text's size only once it holds all of it; this one learns the size first and
// keeps no more than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace marvek {

enum class XClipboardRead : std::uint8_t {
    kRead,         // `take` had the text
    kTooLarge,     // more than the bound: nothing kept, `take` not called
    kUnavailable,  // no X display, no owner, no UTF-8 offered, or no answer in time
};

struct XClipboardText {
    XClipboardRead result = XClipboardRead::kUnavailable;
    std::size_t size = 0;  // the text's bytes, where known (with kTooLarge, at least this many)
};

// Asks the owner of CLIPBOARD for UTF8_STRING, in one piece or in INCR chunks, and hands the
// bytes to `take`. A text over `maxBytes` is refused as soon as its size is known: before any
// byte comes where the owner names it, else once the chunks pass the bound. The rest of such a
// transfer is taken and dropped, so that the owner is served to its end and keeps its text.
XClipboardText ReadXClipboardUtf8(std::size_t maxBytes, const std::function<void(std::string_view)>& take);

}  // namespace marvek

// Commands a box's owner adds to the box's context menu, after the edit items: each a label
// with its access key, run with the box it was chosen in, or a submenu of such commands. The
// box needs nothing of what they do; it shows them and lends them its clipboard and its edits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/box_text.h"

namespace marvek {

// What a command may do with the box it was chosen in.
class CommandBox {
public:
    virtual ~CommandBox() = default;
    // Puts text of ASCII characters on the clipboard, its line breaks "\n" (made the
    // platform's own on the way).
    virtual void offerAscii(std::string text) = 0;
    // Hands the clipboard's text to `take`, an empty text when it holds none.
    virtual void readClipboard(const std::function<void(std::u16string_view)>& take) = 0;
    // The same text as UTF-8, where the platform holds it so (X's UTF8_STRING): tens of
    // megabytes are then read without being decoded and held a second time, and a text over
    // `maxBytes` is refused without being kept. kNotThisWay, with `take` not called, where
    // the text is not to be had that way (readClipboard has it then).
    struct Utf8Read {
        enum Result : std::uint8_t { kRead, kTooLarge, kNotThisWay } result = kNotThisWay;
        std::size_t size = 0;  // the text's bytes (with kTooLarge, at least these)
    };
    virtual Utf8Read readClipboardUtf8(std::size_t maxBytes, const std::function<void(std::string_view)>& take) {
        (void)maxBytes;
        (void)take;
        return {};
    }
    // Replaces the selection, or inserts at the caret, as one edit of the user's that Ctrl+Z
    // takes back; nothing in a read-only box. ASCII goes in as bytes, without widening.
    virtual void replaceSelection(TextRef with) = 0;
};

struct BoxCommand {
    std::u16string label;   // "&" before its access key
    std::string name;       // the menu item's object name, which tools find it by
    std::function<void(CommandBox&)> run;  // null for a submenu
    std::vector<BoxCommand> items;         // a submenu's commands
};

using BoxCommands = std::vector<BoxCommand>;

}  // namespace marvek

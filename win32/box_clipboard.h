// The clipboard of Windows as an edit box reads and fills it; Windows has no primary selection.
#pragma once

#include <windows.h>

#include <string_view>

#include "editing/edit_controller.h"

namespace marvek {

class BoxClipboard : public ClipboardAccess {
public:
    explicit BoxClipboard(HWND owner) : owner_(owner) {}
    bool hasText() const override;
    // The model reads straight from the clipboard's memory.
    void readText(const std::function<void(std::u16string_view)>& take) override;
    void offerText(const EditBoxModel& model, Offset from, Offset to) override;
    // Text of ASCII characters, its "\n" written "\r\n" as Windows programs take a line break.
    void offerAscii(std::string_view text);

private:
    HWND owner_;
};

}  // namespace marvek

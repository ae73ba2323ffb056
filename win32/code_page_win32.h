// The code pages by Windows' own converter (WideCharToMultiByte / MultiByteToWideChar by the
// code page's number, whatever the system's ANSI code page is), under the same rules as the Qt
// front end's (qt/code_page.h), so that both give the same bytes and the same text.
#pragma once

#include "window/code_page.h"

namespace marvek {

// The window's logic's code pages on Windows.
class CodePageWin32 : public CodePage {
public:
    const CodePageTable& table(CodePageId id) const override;
};

}  // namespace marvek

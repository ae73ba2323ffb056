// The code pages and the toolkit's own strings, converted by the toolkit's converters; the
// functions below convert the program's own fixed texts (CodePage::kOwnTexts).
#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

#include "core/text.h"
#include "window/code_page.h"

namespace marvek {

// The window's code pages, by the toolkit's converters.
class QtCodePage : public CodePage {
public:
    const CodePageTable& table(CodePageId id) const override;
};

// The name of the toolkit's converter for a code page.
const char* QtCodePageName(CodePageId id);

// A lead byte without a trail byte after it becomes U+FFFD; the byte after it stands for itself.
QString TextToQString(const Text& text);
// A character that the code page lacks becomes a question mark, one per character; none is
// dropped. The text ends at its first U+0000.
Text QStringToText(QStringView text);
// For the program's own fixed texts, written in UTF-8 in the source.
Text Utf8ToText(std::string_view utf8);

}  // namespace marvek

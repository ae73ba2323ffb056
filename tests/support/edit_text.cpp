#include "tests/support/edit_text.h"

#include "qt/code_page.h"

namespace marvek {

Text GetEditText(const EditBox& box) { return QStringToText(box.text()); }

void SetEditText(EditBox& box, const Text& text) { box.setText(TextToQString(text)); }

void AppendEditText(EditBox& box, const Text& text) { AppendEditText(box, {std::cref(text)}); }

void AppendEditText(EditBox& box, std::initializer_list<std::reference_wrapper<const Text>> texts) {
    // Each text is converted on its own, as it would be if it were appended alone; the box
    // then takes them in one step, so appending stays linear in what is added.
    QString added;
    for (const Text& t : texts) added += TextToQString(t);
    box.appendText(added);
}

}  // namespace marvek

// Reading and writing the text of an edit box as a Text in code page 936.
// Line breaks are the two bytes 0D 0A in a Text, whatever the box holds inside.
#pragma once

#include <functional>
#include <initializer_list>

#include "core/text.h"
#include "qt/edit_box.h"

namespace marvek {

// The whole content as the user sees it; caret, selection and view stay.
Text GetEditText(const EditBox& box);
// Replaces the whole content: caret at the start, nothing selected, view at the top, no undo.
void SetEditText(EditBox& box, const Text& text);
// Adds each text at the end, in order: caret after the last, view following, no undo.
void AppendEditText(EditBox& box, const Text& text);
void AppendEditText(EditBox& box, std::initializer_list<std::reference_wrapper<const Text>> texts);

}  // namespace marvek

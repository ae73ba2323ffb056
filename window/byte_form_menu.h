// 编辑框2's own commands: "复制为" with the four byte forms, and "粘贴字节", which reads any of
// them back (window/byte_forms.h). The same for both front ends, which show them after the
// edit items and lend them the box's clipboard and edits.
#pragma once

#include <string>

#include "editing/box_commands.h"
#include "window/byte_forms.h"

namespace marvek {

class WindowLogic;

// Copying takes the bytes of the pieces the selection touches, or of the whole listing when
// nothing is selected, and tells how many in the status bar. Pasting puts the listing of the
// bytes read in place of the selection as one edit; where nothing reads, the box and the
// clipboard stay as they are and the status bar says why.
BoxCommands ByteFormCommands(WindowLogic& logic);

// The status bar's sentence for a reading that failed; `units` is the length of the text read.
std::u16string ReadNotice(const ByteReading& reading, std::size_t units);

}  // namespace marvek

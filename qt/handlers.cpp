// The window's handlers: each reads one edit box, hands the text to one conversion of the
// core and shows the result.
#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "qt/edit_text.h"
#include "qt/linked_boxes.h"
#include "qt/main_window.h"
#include "qt/status_bar.h"
#include "qt/xp_look.h"

namespace marvek {
namespace {
constexpr std::string_view kBanner = "Marvek - 代码页 936 (GBK) 文本与十六进制互转";
constexpr std::int32_t kLookScheme = 3;
}  // namespace

void MainWindow::OnCreated() {
    SetXpLook(kLookScheme);
    SetWindowCaption(Utf8ToText("Marvek"));
    AddStatusPane(*状态条1(), Utf8ToText(kBanner), GetWindowWidth());
    LinkedBoxes::Install(*this);
}

void MainWindow::OnTextToHexClicked() {
    SetEditText(*编辑框2(), Text());
    const Text source = GetEditText(*编辑框1());
    // The whole listing goes in with one append: the same bytes as one piece per byte, in
    // time linear in the text instead of re-reading the growing box for every piece.
    AppendEditText(*编辑框2(), TextToHex(source));
    // Which bytes came of which character, and which characters the code page lacked.
    if (LinkedBoxes* links = LinkedBoxes::Of(*this)) links->listingWritten(source);
}

void MainWindow::OnHexToTextClicked() {
    const Text listing = GetEditText(*编辑框2());
    const Text decoded = HexToText(listing);
    SetEditText(*编辑框3(), decoded);
    // Which piece gave which character, and what in the listing was no pair of hex digits.
    if (LinkedBoxes* links = LinkedBoxes::Of(*this)) links->textDecoded(listing, decoded);
}

// Both buttons act on the listing alike.
void MainWindow::OnRemoveSpacesUpperClicked() { SetEditText(*编辑框2(), RemoveSpaces(GetEditText(*编辑框2()))); }
void MainWindow::OnRemoveSpacesLowerClicked() { SetEditText(*编辑框2(), RemoveSpaces(GetEditText(*编辑框2()))); }

}  // namespace marvek

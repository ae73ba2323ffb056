#include "ui/handlers.h"

#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "ui/code_page.h"
#include "ui/edit_box.h"
#include "ui/edit_text.h"
#include "ui/linked_boxes.h"
#include "ui/main_window.h"
#include "ui/status_bar.h"
#include "ui/xp_look.h"

namespace marvek {
namespace {
constexpr std::string_view kBanner = "Marvek - 代码页 936 (GBK) 文本与十六进制互转";
constexpr std::int32_t kLookScheme = 3;
}  // namespace

void OnCreated() {
    SetXpLook(kLookScheme);
    SetWindowCaption(Utf8ToText("Marvek"));
    const std::int32_t width = GetWindowWidth();
    if (MainWindow* w = TheMainWindow()) {
        AddStatusPane(*w->状态条1(), Utf8ToText(kBanner), width);
        LinkedBoxes::Install(*w);
    }
}

void OnTextToHexClicked() {
    MainWindow* w = TheMainWindow();
    if (!w) return;
    SetEditText(*w->编辑框2(), Text());
    const Text source = GetEditText(*w->编辑框1());
    // The whole listing goes in with one append: the same bytes as one piece per byte, in
    // time linear in the text instead of re-reading the growing box for every piece.
    AppendEditText(*w->编辑框2(), TextToHex(source));
    // Which bytes came of which character, and which characters the code page lacked.
    if (LinkedBoxes* links = LinkedBoxes::Of(*w)) links->listingWritten(source);
}

void OnHexToTextClicked() {
    MainWindow* w = TheMainWindow();
    if (!w) return;
    const Text listing = GetEditText(*w->编辑框2());
    const Text decoded = HexToText(listing);
    SetEditText(*w->编辑框3(), decoded);
    // Which piece gave which character, and what in the listing was no pair of hex digits.
    if (LinkedBoxes* links = LinkedBoxes::Of(*w)) links->textDecoded(listing, decoded);
}

namespace {
void RemoveSpacesInListing() {
    MainWindow* w = TheMainWindow();
    if (!w) return;
    const Text stripped = RemoveSpaces(GetEditText(*w->编辑框2()));
    SetEditText(*w->编辑框2(), stripped);
}
}  // namespace

void OnRemoveSpacesUpperClicked() { RemoveSpacesInListing(); }
void OnRemoveSpacesLowerClicked() { RemoveSpacesInListing(); }

}  // namespace marvek

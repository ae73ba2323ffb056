// The window's handlers: each reads one edit box, hands the text to one conversion of the
// core and shows the result.
#include "window/window_logic.h"

#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"

namespace marvek {
namespace {
constexpr std::string_view kBanner = "Marvek - 代码页 936 (GBK) 文本与十六进制互转";
constexpr std::int32_t kLookScheme = 3;
}  // namespace

Text WindowLogic::GetEditText(Box box) const { return codePage_.encode(surface_.boxText(box)); }

void WindowLogic::SetEditText(Box box, const Text& text) {
    surface_.setBoxText(box, codePage_.decode(text));
    links_.boxChanged(box);
}

void WindowLogic::AppendEditText(Box box, const Text& text) {
    surface_.appendBoxText(box, codePage_.decode(text));
    links_.boxChanged(box);
}

void WindowLogic::SetWindowCaption(const Text& caption) { surface_.setCaption(codePage_.decode(caption)); }

std::int32_t WindowLogic::GetWindowWidth() const { return surface_.windowWidth(); }

void WindowLogic::AddStatusPane(const Text& text, std::int32_t width) {
    surface_.addStatusPane(codePage_.decode(text), width < -1 ? -1 : width);
}

void WindowLogic::OnCreated() {
    surface_.setLook(kLookScheme);
    SetWindowCaption(codePage_.encode(u"Marvek"));
    AddStatusPane(codePage_.encode(Utf8ToUtf16(kBanner)), GetWindowWidth());
}

void WindowLogic::OnTextToHexClicked() {
    SetEditText(Box::编辑框2, Text());
    const Text source = GetEditText(Box::编辑框1);
    // The whole listing goes in with one append: the same bytes as one piece per byte, in
    // time linear in the text instead of re-reading the growing box for every piece.
    AppendEditText(Box::编辑框2, TextToHex(source));
    // Which bytes came of which character, and which characters the code page lacked.
    links_.listingWritten(source);
}

void WindowLogic::OnHexToTextClicked() {
    const Text listing = GetEditText(Box::编辑框2);
    const Text decoded = HexToText(listing);
    SetEditText(Box::编辑框3, decoded);
    // Which piece gave which character, and what in the listing was no pair of hex digits.
    links_.textDecoded(listing, decoded);
}

void WindowLogic::setCodePage(CodePageId id) {
    if (id == codePageId_) return;
    codePageId_ = id;
    for (Box box : {Box::编辑框1, Box::编辑框2, Box::编辑框3}) links_.boxChanged(box);
}

// Both buttons act on the listing alike.
void WindowLogic::OnRemoveSpacesUpperClicked() { SetEditText(Box::编辑框2, RemoveSpaces(GetEditText(Box::编辑框2))); }
void WindowLogic::OnRemoveSpacesLowerClicked() { SetEditText(Box::编辑框2, RemoveSpaces(GetEditText(Box::编辑框2))); }

}  // namespace marvek

// INTERIM: the handlers wired straight to the core, until the window's shared logic (window/)
// reaches this build; then this file goes and the window binds the description's handlers.
#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "win32/code_page_win32.h"
#include "win32/main_window.h"
#include "win32/xp_look.h"

namespace marvek {
namespace {
constexpr std::string_view kBanner = "Marvek - 代码页 936 (GBK) 文本与十六进制互转";
constexpr std::int32_t kLookScheme = 3;
}  // namespace

void MainWindow::OnCreated() {
    SetXpLook(kLookScheme);
    SetWindowCaption(Utf8ToText("Marvek"));
    AddStatusPane(Utf8ToText(kBanner), GetWindowWidth());
}

void MainWindow::OnTextToHexClicked() {
    SetEditText(编辑框2(), Text());
    // The whole listing in one append: the same bytes as one piece per byte, in time linear
    // in the text.
    AppendEditText(编辑框2(), TextToHex(GetEditText(编辑框1())));
}

void MainWindow::OnHexToTextClicked() { SetEditText(编辑框3(), HexToText(GetEditText(编辑框2()))); }

// Both buttons act on the listing alike.
void MainWindow::OnRemoveSpacesUpperClicked() { SetEditText(编辑框2(), RemoveSpaces(GetEditText(编辑框2()))); }
void MainWindow::OnRemoveSpacesLowerClicked() { SetEditText(编辑框2(), RemoveSpaces(GetEditText(编辑框2()))); }

}  // namespace marvek

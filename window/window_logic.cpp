// The window's handlers: each reads one edit box, hands the text to one conversion of the
// core and shows the result.
#include "window/window_logic.h"

#include <algorithm>
#include <vector>

#include "core/alloc.h"
#include "core/ascii.h"
#include "core/hex_to_text.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "words/words.h"

namespace marvek {
namespace {
constexpr std::int32_t kLookScheme = 3;
}  // namespace

std::string CodePageLabel(CodePageId id) {
    const CodePageInfo& info = InfoOf(id);
    // A description in words is the catalog's; the other names are the code pages' own.
    std::string name(info.name);
    if (id == CodePageId::k1252) name = ToUtf8(Word(Msg::code_page_1252_description));
    if (id == CodePageId::k28591) name = ToUtf8(Word(Msg::code_page_28591_description));
    return std::to_string(info.number) + " (" + name + ")";
}

std::u16string Banner(CodePageId id) { return Format(Msg::banner, {Utf8ToUtf16(CodePageLabel(id))}); }

Text WindowLogic::GetEditText(Box box) const { return EncodeBoxText(codePage_, codePageId_, surface_.boxText(box)); }

BoxText WindowLogic::ForBox(const Text& text) const {
    if (IsAscii(text.view())) return BoxText::FromAscii(Text(text));
    return BoxText(codePage_.decode(codePageId_, text));
}

BoxText WindowLogic::ForBox(Text&& text) const {
    if (IsAscii(text.view())) return BoxText::FromAscii(std::move(text));
    return BoxText(codePage_.decode(codePageId_, text));
}

void WindowLogic::put(Box box, BoxText text, Put how) {
    if (how == Put::kAppend) surface_.appendBoxText(box, std::move(text));
    else surface_.setBoxText(box, std::move(text));
    links_.boxChanged(box);
}

void WindowLogic::SetEditText(Box box, Text text) { put(box, ForBox(std::move(text)), Put::kReplace); }

void WindowLogic::AppendEditText(Box box, Text text) { put(box, ForBox(std::move(text)), Put::kAppend); }

void WindowLogic::SetWindowCaption(const Text& caption) { surface_.setCaption(codePage_.decodeOwn(caption)); }

std::int32_t WindowLogic::GetWindowWidth() const { return surface_.windowWidth(); }

void WindowLogic::AddStatusPane(const Text& text, std::int32_t width) {
    surface_.addStatusPane(codePage_.decodeOwn(text), width < -1 ? -1 : width);
}

void WindowLogic::boxEdited(Box box) {
    links_.boxChanged(box);
    if (box != Box::编辑框1) return;
    // A paste of megabytes, not a keystroke: only a change of that size asks for new room.
    const std::uint64_t size = static_cast<std::uint64_t>(surface_.boxText(box).size());
    const std::uint64_t change = size > sourceSize_ ? size - sourceSize_ : sourceSize_ - size;
    sourceSize_ = size;
    if (change >= kLargeBytes / 2) expect(NextClick::kTextToHex);
}

void WindowLogic::expect(NextClick next) {
    next_ = next;
    wished_ = false;
    surface_.workInSpareTime();
}

bool WindowLogic::spareWork() {
    if (!wished_) {
        wished_ = true;
        // Bounds that hold for every code page offered, so that the buffer asked for fits in
        // the one made ready; only what the click will write is touched.
        std::vector<BufferWish> wishes;
        if (next_ == NextClick::kTextToHex) {
            // 按钮1 encodes 编辑框1's text (at most four bytes a unit above 7F, two where the
            // code page has double bytes) and writes the listing, thrice that, in the same
            // buffer.
            const TextRef text = surface_.boxText(Box::编辑框1);
            const std::uint64_t units = static_cast<std::uint64_t>(text.size());
            const std::uint64_t above = text.isCompact() ? 0 : CountAbove0x7F(text.units().data(), text.units().size());
            wishes.push_back({3 * (units + 3 * above) + 4096, 3 * (units + above)});
        } else if (next_ == NextClick::kHexToText) {
            // 按钮2 reads the listing into at most one byte a piece (room for as many as the
            // listing has bytes), and decodes those into at most one unit each, with room.
            const TextRef listing = surface_.boxText(Box::编辑框2);
            const std::uint64_t n = static_cast<std::uint64_t>(listing.size()), bytes = n / 3 + 1;
            wishes.push_back({n + 4096, bytes});
            wishes.push_back({2 * (WithHeadroom(bytes) + 1) + 4096, 2 * bytes});
        }
        PrepareBuffers(wishes);
    }
    return PrepareSomeBuffers();
}

void WindowLogic::OnCreated() {
    surface_.setLook(kLookScheme);
    SetWindowCaption(codePage_.encodeOwn(u"Marvek"));
    // The banner goes in as it is: in Korean, for one, it has characters that the own texts'
    // code page (936) lacks.
    surface_.addStatusPane(Banner(codePageId_), GetWindowWidth());
}

void WindowLogic::OnTextToHexClicked() {
    SetEditText(Box::编辑框2, Text());
    Text source = GetEditText(Box::编辑框1);
    // Which bytes came of which character, and which characters the code page lacked: found
    // first, since the listing is then written in the bytes' own buffer.
    LinkSession::ListingLinks links = links_.mapListing(source);
    // The whole listing goes in with one append: the same bytes as one piece per byte, in
    // time linear in the text instead of re-reading the growing box for every piece.
    AppendEditText(Box::编辑框2, TextToHex(std::move(source)));
    links_.listingWritten(std::move(links));
    expect(NextClick::kHexToText);
}

void WindowLogic::OnHexToTextClicked() {
    // A compact listing is read where the box holds it, which writing 编辑框3 leaves alone.
    const TextRef box = surface_.boxText(Box::编辑框2);
    const Text encoded = box.isCompact() ? Text() : GetEditText(Box::编辑框2);
    const std::string_view listing = box.isCompact() ? box.bytes() : encoded.view();
    const Text decoded = HexToTextOfBytes(listing, codePageId_);
    // Kept for the links: the box copies it when it takes it as it is.
    put(Box::编辑框3, ForBox(decoded), Put::kReplace);
    // Which piece gave which character, and what in the listing was no pair of hex digits.
    links_.textDecoded(listing, decoded);
}

void WindowLogic::setCodePage(CodePageId id) {
    if (id == codePageId_) return;
    codePageId_ = id;
    links_.setCodePage(id);
    for (Box box : kBoxes) links_.boxChanged(box);
    surface_.showCodePage(id, Banner(id));
}

WindowSurface::Range WindowLogic::garbledRange() const {
    const TextRef text = surface_.boxText(Box::编辑框1);
    WindowSurface::Range r = surface_.selection(Box::编辑框1);
    if (r.from >= r.to || r.to > text.size()) r = {0, text.size()};
    return r;
}

std::u16string WindowLogic::garbledSource() const {
    const WindowSurface::Range r = garbledRange();
    std::u16string s;
    surface_.boxText(Box::编辑框1).substr(r.from, r.to - r.from).appendTo(s);
    return s;
}

bool WindowLogic::mayBeGarbled() const {
    const TextRef text = surface_.boxText(Box::编辑框1);
    if (text.isCompact()) return false;
    const WindowSurface::Range r = garbledRange();
    return MayBeGarbled(text.units().substr(static_cast<std::size_t>(r.from), static_cast<std::size_t>(r.to - r.from)));
}

GarbleAnalysis WindowLogic::findGarbleOrigins() const {
    const TextRef text = surface_.boxText(Box::编辑框1);
    if (text.isCompact()) return {};
    const WindowSurface::Range r = garbledRange();
    // Only the ranked start is read: no copy of a large text.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(r.to - r.from), kGarblePrefixUnits + 1);
    const std::u16string_view source = text.units().substr(static_cast<std::size_t>(r.from), length);
    std::vector<CodePageId> pages;
    for (const CodePageInfo& info : kCodePages) pages.push_back(info.id);
    const CodePage& codePage = codePage_;
    const GarbleConverters converters{
        [&codePage](CodePageId id, std::u16string_view s) { return codePage.table(id).encode(s); },
        [&codePage](CodePageId id, std::string_view bytes) { return codePage.table(id).decode(bytes); }};
    return FindGarbleOrigins(source, pages, converters);
}

void WindowLogic::showGarbleRepair(CodePageId wrong, CodePageId right) {
    const WindowSurface::Range r = garbledRange();
    setCodePage(wrong);
    if (r.from == 0 && r.to == surface_.boxText(Box::编辑框1).size()) {
        OnTextToHexClicked();
    } else {
        // The selection's bytes alone; its links to 编辑框1 would point at the wrong places.
        SetEditText(Box::编辑框2, Text());
        std::u16string selected;
        surface_.boxText(Box::编辑框1).substr(r.from, r.to - r.from).appendTo(selected);
        AppendEditText(Box::编辑框2, TextToHex(EncodeBoxText(codePage_, wrong, TextRef(selected))));
    }
    setCodePage(right);
    OnHexToTextClicked();
    const auto label = [](CodePageId id) { return Utf8ToUtf16(CodePageLabel(id)); };
    surface_.setNotice(Format(Msg::garble_restored, {label(right), label(wrong)}));
}

// Both buttons act on the listing alike.
void WindowLogic::OnRemoveSpacesUpperClicked() { RemoveListingSpaces(); }
void WindowLogic::OnRemoveSpacesLowerClicked() { RemoveListingSpaces(); }

void WindowLogic::RemoveListingSpaces() {
    if (!surface_.boxText(Box::编辑框2).isCompact()) {
        SetEditText(Box::编辑框2, RemoveSpaces(GetEditText(Box::编辑框2), codePageId_));
        return;
    }
    // A compact box holds its text's bytes in every code page offered: the spaces go from
    // the box's own buffer, which the box then takes back.
    SetEditText(Box::编辑框2, RemoveSpaces(surface_.setBoxText(Box::编辑框2, BoxText()).takeBytes(), codePageId_));
}

}  // namespace marvek

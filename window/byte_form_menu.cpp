#include "window/byte_form_menu.h"

#include "window/byte_form_words.h"
#include "window/code_page.h"
#include "window/window_logic.h"

namespace marvek {

namespace words = byte_form_words;

namespace {

std::u16string Number(std::size_t n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

// The sentence with {0} and {1} put in.
std::u16string Fill(std::u16string_view sentence, std::size_t first, std::size_t second = 0) {
    std::u16string out(sentence);
    for (const auto& [mark, n] : {std::pair{std::u16string_view(u"{0}"), first}, std::pair{std::u16string_view(u"{1}"), second}}) {
        if (const std::size_t at = out.find(mark); at != std::u16string::npos) out.replace(at, mark.size(), Number(n));
    }
    return out;
}

std::u16string_view CopiedNotice(ByteForm form) {
    switch (form) {
    case ByteForm::kCArray: return words::kCopiedCArray;
    case ByteForm::kCString: return words::kCopiedCString;
    case ByteForm::kUrl: return words::kCopiedUrl;
    case ByteForm::kHex: return words::kCopiedHex;
    }
    return {};
}

// The bytes of 编辑框2's pieces that its selection touches, or of all when nothing is selected.
std::string SelectedPieceBytes(WindowLogic& logic) {
    const WindowSurface& surface = logic.surface();
    const TextRef text = surface.boxText(Box::编辑框2);
    const WindowSurface::Range selection = surface.selection(Box::编辑框2);
    const Stepping stepping = SteppingOf(logic.codePage());
    const auto from = static_cast<std::size_t>(selection.from), to = static_cast<std::size_t>(selection.to);
    if (text.isCompact()) return PieceBytes(text.bytes(), from, to, stepping);
    // A listing with characters beyond ASCII: its bytes in the code page, and the selection's
    // ends counted in them.
    const CodePage& codePage = logic.codePageConverter();
    const Text listing = EncodeBoxText(codePage, logic.codePage(), text);
    const std::size_t byteFrom = EncodeBoxText(codePage, logic.codePage(), text.substr(0, selection.from)).size();
    const std::size_t byteTo =
        byteFrom + EncodeBoxText(codePage, logic.codePage(), text.substr(selection.from, selection.to - selection.from)).size();
    return PieceBytes(listing.view(), byteFrom, byteTo, stepping);
}

void CopyAs(WindowLogic& logic, ByteForm form, CommandBox& box) {
    const std::string bytes = SelectedPieceBytes(logic);
    box.offerAscii(WriteByteForm(form, bytes));
    logic.surface().setNotice(Fill(CopiedNotice(form), bytes.size()));
}

void PasteBytes(WindowLogic& logic, CommandBox& box) {
    std::u16string listing, notice;
    bool read = false;
    box.readClipboard([&](std::u16string_view text) {
        const ByteReading r = ReadBytes(text);
        if (r.problem != ReadProblem::kNone) {
            notice = ReadNotice(r, text.size());
            return;
        }
        const std::string ascii = ListingOf(r.bytes);
        listing.assign(ascii.begin(), ascii.end());
        read = true;
    });
    if (!read) {
        logic.surface().setNotice(notice.empty() ? std::u16string(words::kReadEmpty) : notice);
        return;
    }
    box.replaceSelection(listing);
}

}  // namespace

std::u16string ReadNotice(const ByteReading& r, std::size_t units) {
    switch (r.problem) {
    case ReadProblem::kNone: return {};
    case ReadProblem::kEmpty: return std::u16string(words::kReadEmpty);
    case ReadProblem::kTooLong: return Fill(words::kReadTooLong, units, kMaxReadUnits);
    case ReadProblem::kNoForm: return std::u16string(words::kReadNoForm);
    case ReadProblem::kAmbiguous: return std::u16string(words::kReadAmbiguous);
    case ReadProblem::kThirdHexDigit: return Fill(words::kReadThirdHexDigit, r.line, r.column);
    case ReadProblem::kBadString: return Fill(words::kReadBadString, r.line, r.column);
    case ReadProblem::kBadArray: return Fill(words::kReadBadArray, r.line, r.column);
    case ReadProblem::kNotAByte: return Fill(words::kReadNotAByte, r.line, r.column);
    case ReadProblem::kBadPercent: return Fill(words::kReadBadPercent, r.line, r.column);
    case ReadProblem::kBadHex: return Fill(words::kReadBadHex, r.line, r.column);
    }
    return {};
}

BoxCommands ByteFormCommands(WindowLogic& logic) {
    BoxCommand copyAs{std::u16string(words::kCopyAs), "copy-as", nullptr, {}};
    const std::pair<ByteForm, std::u16string_view> forms[] = {
        {ByteForm::kCArray, words::kCArray}, {ByteForm::kCString, words::kCString},
        {ByteForm::kUrl, words::kUrl}, {ByteForm::kHex, words::kHex}};
    const char* names[] = {"copy-as-c-array", "copy-as-c-string", "copy-as-url", "copy-as-hex"};
    for (std::size_t i = 0; i < 4; ++i) {
        const ByteForm form = forms[i].first;
        copyAs.items.push_back({std::u16string(forms[i].second), names[i],
                                [&logic, form](CommandBox& box) { CopyAs(logic, form, box); }, {}});
    }
    BoxCommands commands;
    commands.push_back(std::move(copyAs));
    commands.push_back({std::u16string(words::kPasteBytes), "paste-bytes",
                        [&logic](CommandBox& box) { PasteBytes(logic, box); }, {}});
    return commands;
}

}  // namespace marvek

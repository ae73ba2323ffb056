/*
 * Builds 编辑框2's byte-form commands and runs them against a WindowLogic. Copying gathers the bytes
 * of the pieces the selection touches through PieceBytes, writes them with WriteByteForm, offers
 * that text to the box's clipboard and reports the count. Pasting reads the clipboard as UTF-8
 * and, only when the box answers kNotThisWay, as UTF-16. It then puts the listing of the bytes
 * read in place of the selection, or leaves the box alone and sets a notice. The commands' lambdas
 * hold the logic by reference, so it must outlive the returned BoxCommands.
 */
#include "window/byte_form_menu.h"

#include "window/code_page.h"
#include "window/window_logic.h"
#include "words/words.h"

namespace marvek {

namespace {

// The decimal digits are all ASCII, so each char widens to one UTF-16 unit: 42 gives u"42".
std::u16string Number(std::size_t n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

Msg CopiedNotice(ByteForm form) {
    switch (form) {
    case ByteForm::kCArray: return Msg::notice_copied_c_array;
    case ByteForm::kCString: return Msg::notice_copied_c_string;
    case ByteForm::kUrl: return Msg::notice_copied_url_encoded;
    case ByteForm::kHex: return Msg::notice_copied_hex_run;
    }
    // Reached only for a value outside the four named forms, which then gets the hex run's notice.
    return Msg::notice_copied_hex_run;
}

// A notice that names a place in the clipboard's text: its line and column, each from 1.
std::u16string AtPlace(Msg msg, const ByteReading& r) { return Format(msg, {Number(r.line), Number(r.column)}); }

// The bytes of 编辑框2's pieces that its selection touches, or of all when nothing is selected.
std::string SelectedPieceBytes(WindowLogic& logic) {
    const WindowSurface& surface = logic.surface();
    const TextRef text = surface.boxText(Box::编辑框2);
    const WindowSurface::Range selection = surface.selection(Box::编辑框2);
    const Stepping stepping = SteppingOf(logic.codePage());
    const auto from = static_cast<std::size_t>(selection.from), to = static_cast<std::size_t>(selection.to);
    // A compact text's bytes are taken as they are, with the selection's ends used directly as
    // byte offsets.
    if (text.isCompact()) return PieceBytes(text.bytes(), from, to, stepping);
    // A listing with characters beyond ASCII: its bytes in the code page, and the selection's
    // ends counted in them.
    const CodePage& codePage = logic.codePageConverter();
    const Text listing = EncodeBoxText(codePage, logic.codePage(), text);
    // Each end is found by encoding the text before it: if the first 3 characters take 6 bytes and
    // the next 2 take 2, a selection from 3 to 5 runs from byte 6 to byte 8.
    const std::size_t byteFrom = EncodeBoxText(codePage, logic.codePage(), text.substr(0, selection.from)).size();
    const std::size_t byteTo =
        byteFrom + EncodeBoxText(codePage, logic.codePage(), text.substr(selection.from, selection.to - selection.from)).size();
    return PieceBytes(listing.view(), byteFrom, byteTo, stepping);
}

void CopyAs(WindowLogic& logic, ByteForm form, CommandBox& box) {
    const std::string bytes = SelectedPieceBytes(logic);
    box.offerAscii(WriteByteForm(form, bytes));
    // The count is of bytes copied, not of characters written: 3 bytes copied as a C array still
    // report 3.
    logic.surface().setNotice(Format(CopiedNotice(form), {Number(bytes.size())}));
}

void PasteBytes(WindowLogic& logic, CommandBox& box) {
    std::string listing;
    std::u16string notice;
    bool read = false;
    // The listing is made while the clipboard's text is held, and the bytes read are let go
    // before it goes into the box: tens of megabytes each.
    const auto take = [&](ByteReading r, auto units) {
        if (r.problem != ReadProblem::kNone) {
            notice = ReadNotice(r, units());
            return;
        }
        listing = ListingOf(r.bytes);
        read = true;
    };
    const CommandBox::Utf8Read utf8 = box.readClipboardUtf8(kMaxReadUtf8Bytes, [&](std::string_view text) {
        take(ReadBytes(text), [text] { return Utf16Length(text); });
    });
    // kTooLarge leaves read false, so this notice is the one shown below.
    if (utf8.result == CommandBox::Utf8Read::kTooLarge)
        notice = Format(Msg::notice_paste_bytes_too_large, {Number(utf8.size), Number(kMaxReadUtf8Bytes)});
    if (utf8.result == CommandBox::Utf8Read::kNotThisWay)
        box.readClipboard([&](std::u16string_view text) { take(ReadBytes(text), [text] { return text.size(); }); });
    // With nothing read and no notice set, the empty-clipboard sentence is shown.
    if (!read) {
        logic.surface().setNotice(notice.empty() ? std::u16string(Word(Msg::notice_paste_bytes_empty)) : notice);
        return;
    }
    // ASCII, kept as bytes by the box.
    box.replaceSelection(TextRef::Ascii(listing));
}

}  // namespace

// kNone gives an empty string; problems with a place name its line and column, and kTooLong sets
// the text's length against kMaxReadUnits.
std::u16string ReadNotice(const ByteReading& r, std::size_t units) {
    switch (r.problem) {
    case ReadProblem::kNone: return {};
    case ReadProblem::kEmpty: return std::u16string(Word(Msg::notice_paste_bytes_empty));
    case ReadProblem::kTooLong: return Format(Msg::notice_paste_bytes_too_long, {Number(units), Number(kMaxReadUnits)});
    case ReadProblem::kNoForm: return std::u16string(Word(Msg::notice_paste_bytes_no_form));
    case ReadProblem::kAmbiguous: return std::u16string(Word(Msg::notice_paste_bytes_ambiguous));
    case ReadProblem::kThirdHexDigit: return AtPlace(Msg::notice_paste_bytes_third_hex_digit, r);
    case ReadProblem::kBadString: return AtPlace(Msg::notice_paste_bytes_bad_string, r);
    case ReadProblem::kBadArray: return AtPlace(Msg::notice_paste_bytes_bad_array, r);
    case ReadProblem::kNotAByte: return AtPlace(Msg::notice_paste_bytes_not_a_byte, r);
    case ReadProblem::kBadPercent: return AtPlace(Msg::notice_paste_bytes_bad_percent, r);
    case ReadProblem::kBadHex: return AtPlace(Msg::notice_paste_bytes_bad_hex, r);
    }
    // Reached only for a value outside the listed problems.
    return {};
}

BoxCommands ByteFormCommands(WindowLogic& logic) {
    BoxCommand copyAs{std::u16string(Word(Msg::menu_copy_as)), "copy-as", nullptr, {}};
    const std::pair<ByteForm, Msg> forms[] = {
        {ByteForm::kCArray, Msg::menu_copy_as_c_array}, {ByteForm::kCString, Msg::menu_copy_as_c_string},
        {ByteForm::kUrl, Msg::menu_copy_as_url_encoded}, {ByteForm::kHex, Msg::menu_copy_as_hex_run}};
    // names[i] belongs to forms[i]; the loop's 4 is the length of both arrays.
    const char* names[] = {"copy-as-c-array", "copy-as-c-string", "copy-as-url", "copy-as-hex"};
    for (std::size_t i = 0; i < 4; ++i) {
        const ByteForm form = forms[i].first;
        copyAs.items.push_back({std::u16string(Word(forms[i].second)), names[i],
                                [&logic, form](CommandBox& box) { CopyAs(logic, form, box); }, {}});
    }
    BoxCommands commands;
    commands.push_back(std::move(copyAs));
    // Paste comes after the copy-as submenu, as the second of the two commands returned.
    commands.push_back({std::u16string(Word(Msg::menu_paste_bytes)), "paste-bytes",
                        [&logic](CommandBox& box) { PasteBytes(logic, box); }, {}});
    return commands;
}

}  // namespace marvek

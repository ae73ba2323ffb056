// The reader of 粘贴字节 on any clipboard text: every input ends in bytes or in a problem, never
// both; a problem with a place names a line and column inside the text; bytes read are never
// more than the text's units, and written again in each form they read back the same. The
// writers' source, a listing's pieces, agrees with 按钮2's decoder wherever no piece gives zero.
// The first input byte chooses how the rest becomes text: odd, as UTF-16 code units two bytes
// each, surrogates and all; even, a byte a character, which reaches the forms' ASCII marks
// far more often.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hex_to_text.h"
#include "fuzz_check.h"
#include "window/byte_forms.h"

using namespace marvek;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size == 0) return 0;
    std::u16string text;
    if (data[0] & 1) {
        for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    } else {
        for (std::size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }

    const ByteReading r = ReadBytes(text);
    if (!(data[0] & 1)) {
        // The same text's UTF-8, as X's clipboard hands it over, reads the same.
        std::string utf8;
        for (const char16_t c : text) {
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else {
                utf8 += static_cast<char>(0xC0 | c >> 6);
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        const ByteReading b = ReadBytes(utf8);
        MARVEK_FUZZ_CHECK(b.problem == r.problem && b.form == r.form && b.bytes == r.bytes && b.line == r.line &&
                              b.column == r.column,
                          input, "utf-8");
    }
    if (r.problem == ReadProblem::kNone) {
        MARVEK_FUZZ_CHECK(r.bytes.size() <= text.size(), input, "read");
        // No bytes are written as "{ }", "" or nothing: none of those is a form to read.
        for (const ByteForm form : kByteForms) {
            if (r.bytes.empty()) break;
            const std::string written = WriteByteForm(form, r.bytes);
            // An unreserved text alone is any text, not URL encoding.
            if (form == ByteForm::kUrl && written.find('%') == std::string::npos) continue;
            const ByteReading again = ReadBytes(std::u16string(written.begin(), written.end()));
            MARVEK_FUZZ_CHECK(again.problem == ReadProblem::kNone && again.bytes == r.bytes, input, "write");
        }
    } else {
        MARVEK_FUZZ_CHECK(r.bytes.empty(), input, "problem");
        if (r.line != 0) MARVEK_FUZZ_CHECK(r.at <= text.size() && r.column >= 1, input, "place");
    }

    // The rest as a listing, in each way of stepping.
    const std::string_view listing = input.substr(1);
    for (const CodePageInfo& cp : kCodePages) {
        const std::string pieces = PieceBytes(listing, 0, 0, cp.stepping);
        const Text decoded = HexToTextOfBytes(listing, cp.id);
        const std::string_view upToZero = std::string_view(pieces).substr(0, pieces.find('\0'));
        MARVEK_FUZZ_CHECK(upToZero == fuzz::TextPart(decoded.view()) || listing.find('\0') != std::string_view::npos,
                          input, "pieces");
        // A selection takes a part of the same bytes.
        const std::string part = PieceBytes(listing, listing.size() / 3, listing.size() / 2, cp.stepping);
        MARVEK_FUZZ_CHECK(part.size() <= pieces.size(), input, "selection");
    }
    return 0;
}

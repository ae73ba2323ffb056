// The bytes of a listing in the forms code takes them in, and those forms read back: a C
// array, a C string literal, URL encoding and continuous hex. Plain C++ on the core alone, so
// that both front ends and the fuzz target use the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/code_pages.h"

namespace marvek {

// ---- writing ----

enum class ByteForm : std::uint8_t { kCArray, kCString, kUrl, kHex };
inline constexpr ByteForm kByteForms[] = {ByteForm::kCArray, ByteForm::kCString, ByteForm::kUrl, ByteForm::kHex};

// The bytes as text of ASCII characters, line breaks as "\n":
// - kCArray: "{ 0xD6, 0xD0, 0x41 }"; over 16 bytes a line of 16 after "{", each indented by four
//   spaces, and "}" on a line of its own; "{ }" for none.
// - kCString: "\"\\xD6\\xD0\" \"A\"": one literal, closed and opened again where a hex digit
//   follows a \x escape, and on a new line after every 16 bytes or after a "\n".
// - kUrl: every byte but A-Z a-z 0-9 - . _ ~ as %HH.
// - kHex: "D6D041".
// Hex digits are upper case in every form.
std::string WriteByteForm(ByteForm form, std::string_view bytes);

// The bytes that the pieces of a listing give, as 按钮2 decodes them (core/pieces.h), with one
// difference: a piece that gives zero is a byte too, where 按钮2 ends its text. The pieces taken
// are those that [from, to) touches, a piece cut by it taken whole, and every piece when from
// equals to. Offsets count bytes of the listing.
std::string PieceBytes(std::string_view listing, std::size_t from, std::size_t to, Stepping stepping);

// "D6 D0 41 ": what 按钮1 writes for these bytes.
std::string ListingOf(std::string_view bytes);

// ---- reading ----

// The forms the reader knows, in the order it tries them.
enum class ReadForm : std::uint8_t {
    kString,    // C or Python literals with \x escapes, or a text with a \x escape and no quotes
    kArray,     // numbers in 0x hex, with the punctuation, words and comments around them
    kPercent,   // %HH and plain characters
    kListing,   // pairs of hex digits separated by spaces and line breaks
    kHex,       // hex digits, an even number of them, over one line or several
};

enum class ReadProblem : std::uint8_t {
    kNone,
    kEmpty,          // no text, or only spaces and line breaks
    kTooLong,        // more code units than the reader takes
    kNoForm,         // none of the forms
    kAmbiguous,      // two forms that give different bytes
    kThirdHexDigit,  // a \xHH escape followed by a hex digit: one escape in C, two characters in Python
    kBadString,      // a string literal that cannot be read at `at`
    kBadArray,       // an array that cannot be read at `at`
    kNotAByte,       // a number in an array above 0xFF
    kBadPercent,     // percent-encoding that cannot be read at `at`
    kBadHex,         // a listing or continuous hex that cannot be read at `at`
};

struct ByteReading {
    ReadProblem problem = ReadProblem::kNone;
    ReadForm form = ReadForm::kString;  // the form read, or the one the problem is about
    std::string bytes;                  // with kNone
    // Where the problem is: an offset in code units, and its line and column, counted from 1
    // in characters (a surrogate pair is one).
    std::size_t at = 0, line = 0, column = 0;
};

// The most code units the reader takes: more than a C array of a 10 MiB listing (66 MiB).
inline constexpr std::size_t kMaxReadUnits = std::size_t{96} << 20;
// The most bytes of UTF-8 worth fetching: a UTF-16 unit is at most three of them, so a text of
// more has more units than the reader takes, whatever its characters.
inline constexpr std::size_t kMaxReadUtf8Bytes = 3 * kMaxReadUnits;

// Reads text as bytes in one of the forms. Spaces and line breaks around the text do not count.
// Each form whose mark the text has is tried (a quote first or a \x escape: string; 0x:
// array; %HH: percent; only hex digits and spaces: listing, or without spaces, continuous
// hex); the one that reads is taken, and where none reads, the first one's problem is told.
// Two that read to different bytes are refused. Hex digits may be of either case.
ByteReading ReadBytes(std::u16string_view text, std::size_t maxUnits = kMaxReadUnits);
// The same reading of a text's UTF-8, as X's clipboard hands it over: every form is ASCII, so
// the text need not be decoded first, which for tens of megabytes costs more than the reading.
// `at` counts bytes; lines, columns and the bound count as for the UTF-16 of the same text.
ByteReading ReadBytes(std::string_view utf8, std::size_t maxUnits = kMaxReadUnits);

// The UTF-16 code units of a text given in UTF-8.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace marvek

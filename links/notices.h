// The status bar's notices after a conversion: what the code page could not hold, and what
// in a listing was not a pair of hex digits. Empty when there is nothing to say, so that the
// banner stays. In the user's language unless another is asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "words/language.h"

namespace marvek {

// After the first button: count characters written as 3F, the first of them (its code point
// and its 0-based index among the characters of the box); codePage is the number of the code
// page that lacks them.
std::u16string SubstitutionNotice(std::int64_t count, char32_t first, std::int64_t firstChar, int codePage = 936,
                                  Language language = CurrentLanguage());

// After the second button: oddPieces pieces that are not two hex digits, the first of them
// (its text, and the 0-based index of its first character in the listing's box); unshown
// bytes that the code page cannot show, the first of them (its value, and the 0-based index
// of the character shown for it).
struct DecodeFindings {
    std::int64_t oddPieces = 0;
    std::u16string firstPiece;
    std::int64_t firstPieceChar = -1;
    std::int64_t unshownBytes = 0;
    std::uint8_t firstByte = 0;
    std::int64_t firstByteChar = -1;
    int codePage = 936;  // the number of the code page that cannot show them
};
std::u16string DecodeNotice(const DecodeFindings& findings, Language language = CurrentLanguage());

// A piece as the notice quotes it: at most a few characters, control characters as their
// visible symbols.
std::u16string QuotedPiece(std::u16string_view piece);

}  // namespace marvek

// Which bytes of the code page in use belong to which character of an edit box, in both
// directions of the conversion. Plain C++: the box's text is passed as it is stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/code_pages.h"
#include "editing/box_text.h"
#include "links/run_map.h"

namespace marvek {

// The characters that the code page lacks and that were written as "?" (3F).
struct Substitutions {
    std::int64_t count = 0;
    char32_t first = 0;             // the first one's code point (a lone surrogate as itself)
    std::int64_t firstChar = -1;    // its index among the characters, 0-based
    std::int64_t firstUnit = -1;    // its first code unit

    friend bool operator==(const Substitutions&, const Substitutions&) = default;
};

// The characters of a box's text against the bytes the code page made of them: one run per
// character (a surrogate pair is one), its code units on side A and its bytes on side B. The
// bytes end at the first zero byte, so the characters from a U+0000 on have no run. Gives
// false, with map and subs cleared, when the bytes are not the text's: a character that
// came out as nothing, or bytes left over. subs may be null. A compact text is ASCII, which
// every code page writes as itself.
bool MapCharactersToBytes(TextRef text, std::string_view bytes, RunMap* map, Substitutions* subs,
                          const ByteClasses& codePage);

// How many characters the code page lacked, told by counting alone: each "?" of the text gives
// one 3F byte, and so does each character written as one; no byte of a longer character is 3F
// in any code page offered. text and bytes as MapCharactersToBytes takes them; the bytes are
// the text's. Where it is not 0, MapCharactersToBytes tells which characters they are.
std::int64_t CountSubstitutions(TextRef text, std::string_view bytes);

// The bytes that the code page cannot show as a character: in a double-byte code page a lead
// byte without a fitting trail byte after it, shown as U+FFFD with the byte after it as itself;
// in GB18030 and UTF-8 each maximal subpart of an ill-formed sequence (and a four-byte GB18030
// code without a character), shown as one U+FFFD.
struct UnshownBytes {
    std::int64_t count = 0;          // how many such bytes
    std::uint8_t first = 0;          // the first one's value
    std::int64_t firstByte = -1;     // its offset in the text
    std::int64_t firstChar = -1;     // the index of its character, 0-based

    friend bool operator==(const UnshownBytes&, const UnshownBytes&) = default;
};

// The bytes of a decoded text against the characters the code page shows for them: one run
// per character, its bytes on side A and its code units on side B (one each in the
// double-byte code pages, whose characters lie in the first plane; two for a character of
// GB18030 or UTF-8 beyond it). shown, the text as the box shows it,
// lets the map be made from the characters, without a walk over the bytes; it may be empty.
RunMap MapBytesToCharacters(std::string_view bytes, std::u16string_view shown, UnshownBytes* unshown,
                            const ByteClasses& codePage);

// Whether a decoded text, as the box shows it, holds a U+FFFD: every byte the code page cannot
// show gives one, so without one there is none (MapBytesToCharacters counts them).
bool ShowsReplacement(TextRef shown);

}  // namespace marvek

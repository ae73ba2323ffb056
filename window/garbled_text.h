// 乱码还原: what a garbled text was before it was read in the wrong code page. A text written in
// one code page (`right`) and read in another (`wrong`) is undone by writing it in `wrong` and
// reading those bytes in `right`; this tries every ordered pair of the code pages offered and
// ranks the texts that come out by how ordinary they are, ordinary meaning made of characters
// that are frequent in Chinese, Japanese or Korean text (window/frequent_characters.inc), kana,
// CJK and full-width punctuation and printable ASCII.
//
// It converts through two plain functions, so that it knows nothing of which converter serves
// which code page.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/alloc.h"
#include "core/code_pages.h"
#include "core/text.h"

namespace marvek {

struct GarbleConverters {
    // A character the code page lacks becomes "?" (3F), one per character.
    std::function<Text(CodePageId, std::u16string_view)> encode;
    std::function<WideText(CodePageId, std::string_view)> decode;
};

// How ordinary a text is: of its characters, how many are ordinary.
struct Ordinariness {
    std::size_t ordinary = 0, characters = 0;
    // Strictly more ordinary, by the share of ordinary characters.
    friend bool operator>(const Ordinariness& a, const Ordinariness& b) {
        return a.ordinary * b.characters > b.ordinary * a.characters;
    }
    friend bool operator==(const Ordinariness& a, const Ordinariness& b) {
        return a.ordinary * b.characters == b.ordinary * a.characters;
    }
};
Ordinariness OrdinarinessOf(std::u16string_view text);
bool IsOrdinary(char32_t c);

struct GarbleCandidate {
    CodePageId wrong, right;  // read in `wrong`, written in `right`
    std::u16string text;      // what the text (its ranked start) was in `right`
    Ordinariness ordinariness;
};

// Texts that are no mix-up of code pages but bytes that never held a text: the bytes of
// U+FFFD in UTF-8 (EF BF BD) and the CC and CD bytes debug builds fill memory with, read as
// GBK. The original text is lost.
enum class LostText { kNone, kReplacementCharacters, kUninitializedStack, kUninitializedHeap };

struct GarbleAnalysis {
    LostText lost = LostText::kNone;
    std::vector<GarbleCandidate> candidates;  // at most kMaxGarbleCandidates, best first
};

inline constexpr std::size_t kMaxGarbleCandidates = 5;
// The ranking looks at the text's start only, so that a large text's menu opens at once; the
// chosen candidate converts the whole text.
inline constexpr std::size_t kGarblePrefixUnits = 16 * 1024;

// Whether the menu item has anything to try: a character above U+007F.
bool MayBeGarbled(std::u16string_view text);

// The candidates for text among `pages`, every ordered pair of two of them.
GarbleAnalysis FindGarbleOrigins(std::u16string_view text, std::span<const CodePageId> pages,
                                 const GarbleConverters& converters, std::size_t prefixUnits = kGarblePrefixUnits);

}  // namespace marvek

#include "window/garbled_text.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <iterator>

#include "editing/utf16.h"

namespace marvek {
namespace {

#include "window/frequent_characters.inc"

const std::bitset<0x10000>& FrequentSet() {
    static const std::bitset<0x10000> set = [] {
        std::bitset<0x10000> s;
        for (const char16_t c : kFrequentCharacters) s.set(c);
        return s;
    }();
    return set;
}

// The pairs people mix up most, most common first, as (wrong, right) code page numbers: a tie
// between candidates goes to the pair earlier here, and then to the order the code pages are
// offered in.
constexpr std::array<std::array<unsigned, 2>, 14> kCommonMixUps = {{
    {936, 65001},    // UTF-8 read as GBK
    {1252, 936},     // GBK read as Western European
    {1252, 65001},   // UTF-8 read as Western European
    {28591, 936},    // GBK read as ISO-8859-1
    {28591, 65001},  // UTF-8 read as ISO-8859-1
    {936, 950},      // Big5 read as GBK
    {950, 936},      // GBK read as Big5
    {936, 932},      // Shift-JIS read as GBK
    {932, 936},      // GBK read as Shift-JIS
    {936, 949},      // UHC read as GBK
    {949, 936},      // GBK read as UHC
    {932, 65001},    // UTF-8 read as Shift-JIS
    {949, 65001},    // UTF-8 read as UHC
    {950, 65001},    // UTF-8 read as Big5
}};

std::size_t MixUpRank(CodePageId wrong, CodePageId right, std::span<const CodePageId> pages) {
    const unsigned w = static_cast<unsigned>(wrong), r = static_cast<unsigned>(right);
    for (std::size_t k = 0; k < kCommonMixUps.size(); ++k)
        if (kCommonMixUps[k][0] == w && kCommonMixUps[k][1] == r) return k;
    const auto place = [&pages](CodePageId id) {
        return static_cast<std::size_t>(std::find(pages.begin(), pages.end(), id) - pages.begin());
    };
    return kCommonMixUps.size() + place(wrong) * pages.size() + place(right);
}

// A character that no text means: U+FFFD for bytes without one, a control code but tab and
// line breaks, a private-use character, a lone surrogate.
bool IsForeign(char32_t c) {
    if (c < 0x20) return c != '\t' && c != '\n' && c != '\r';
    if (c >= 0x7F && c <= 0x9F) return true;
    if (c == 0xFFFD) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return true;
    if (c >= 0xD800 && c <= 0xDFFF) return true;
    return c >= 0xF0000;
}

// Calls f with each code point of text, a lone surrogate as itself.
template <typename F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            f(CodePointOf(u, text[i + 1]));
            ++i;
        } else {
            f(char32_t{u});
        }
    }
}

std::size_t CountOf(std::u16string_view text, char16_t u) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), u)); }
std::size_t CountOf(std::string_view bytes, char b) { return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), b)); }

bool HasHighByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

LostText LostTextIn(std::u16string_view text) {
    if (text.find(u"锟斤拷") != std::u16string_view::npos) return LostText::kReplacementCharacters;
    if (text.find(u"烫烫烫") != std::u16string_view::npos) return LostText::kUninitializedStack;
    if (text.find(u"屯屯屯") != std::u16string_view::npos) return LostText::kUninitializedHeap;
    return LostText::kNone;
}

}  // namespace

bool IsOrdinary(char32_t c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c == '\t' || c == '\n' || c == '\r') return true;
    if (c >= 0x3000 && c <= 0x30FF) return true;  // CJK punctuation, hiragana, katakana
    if ((c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65))
        return true;  // full-width punctuation and digits
    return c < 0x10000 && FrequentSet().test(c);
}

Ordinariness OrdinarinessOf(std::u16string_view text) {
    Ordinariness o;
    ForEachCodePoint(text, [&o](char32_t c) {
        ++o.characters;
        if (IsOrdinary(c)) ++o.ordinary;
    });
    return o;
}

bool MayBeGarbled(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t u) { return u > 0x7F; });
}

GarbleAnalysis FindGarbleOrigins(std::u16string_view text, std::span<const CodePageId> pages,
                                 const GarbleConverters& converters, std::size_t prefixUnits) {
    GarbleAnalysis analysis;
    // Encoding ends at a U+0000, as a box's bytes do.
    text = text.substr(0, text.find(u'\0'));
    bool cut = false;
    if (text.size() > prefixUnits) {
        std::size_t n = prefixUnits;
        if (n > 0 && IsHighSurrogate(text[n - 1])) --n;
        text = text.substr(0, n);
        cut = true;
    }
    analysis.lost = LostTextIn(text);
    if (analysis.lost != LostText::kNone || !MayBeGarbled(text)) return analysis;

    const Ordinariness garbled = OrdinarinessOf(text);
    const std::size_t questionMarks = CountOf(text, u'?');
    std::vector<std::pair<std::size_t, GarbleCandidate>> found;  // with its pair's rank
    for (const CodePageId wrong : pages) {
        const Text written = converters.encode(wrong, text);
        const std::string_view bytes = written.view();
        // Every character must have bytes in `wrong`: no "?" but the text's own. No byte of a
        // double-byte or UTF-8 unit is 3F, so the count tells.
        if (CountOf(bytes, '?') != questionMarks || !HasHighByte(bytes)) continue;
        for (const CodePageId right : pages) {
            if (right == wrong) continue;
            WideText read = converters.decode(right, bytes);
            // Where the ranked start ends inside a character, the last characters read are no
            // evidence either way.
            std::string_view expected = bytes;
            if (cut) {
                std::size_t drop = std::min<std::size_t>(read.size(), 2);
                if (drop < read.size() && IsLowSurrogate(read[read.size() - drop])) ++drop;
                read.resize(read.size() - drop);
            }
            bool foreign = false;
            ForEachCodePoint(read, [&foreign](char32_t c) { foreign = foreign || IsForeign(c); });
            if (foreign || read == text) continue;
            const Ordinariness o = OrdinarinessOf(read);
            if (!(o > garbled)) continue;
            // Every byte must make a character: a pair the code page assigns none shows a
            // stand-in ("?", "・") that writes other bytes.
            const Text again = converters.encode(right, read);
            if (cut ? !expected.starts_with(again.view()) : again.view() != expected) continue;
            found.push_back({MixUpRank(wrong, right, pages), GarbleCandidate{wrong, right, std::u16string(read), o}});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const Ordinariness &x = a.second.ordinariness, &y = b.second.ordinariness;
        if (!(x == y)) return x > y;
        if (x.characters != y.characters) return x.characters < y.characters;
        return a.first < b.first;
    });
    for (auto& [rank, candidate] : found) {
        if (analysis.candidates.size() == kMaxGarbleCandidates) break;
        const bool seen = std::any_of(analysis.candidates.begin(), analysis.candidates.end(),
                                      [&candidate](const GarbleCandidate& c) { return c.text == candidate.text; });
        if (!seen) analysis.candidates.push_back(std::move(candidate));
    }
    return analysis;
}

}  // namespace marvek

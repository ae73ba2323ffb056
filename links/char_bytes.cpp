#include "links/char_bytes.h"

#include "core/ascii.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvek {
namespace {

// The code units that are the characters of single bytes at or above 0x80 in a code page
// (core/code_pages.h), in the form the classifying loops compare with.
struct SingleUnits {
    char16_t one[2];
    char16_t first[2], span[2];  // ranges of units, first to first + span
    int ranges;

    explicit SingleUnits(const ByteClasses& classes) : ranges(0) {
        const SingleBytes& s = classes.info().singles;
        for (int k = 0; k < 2; ++k) one[k] = s.ones[k].unit;
        for (const SingleBytes::Range& r : s.ranges) {
            if (r.firstByte > r.lastByte) continue;
            first[ranges] = r.first;
            span[ranges] = static_cast<char16_t>(r.lastByte - r.firstByte);
            ++ranges;
        }
    }
};

// What the code units of a text say about their bytes, 64 units a block, by a guess from each
// unit alone (DoubleByteGuess, Utf8Guess): a bit for each unit of two bytes, a second for
// each of three, and counts of what makes the guess wrong. Stops at the first U+0000.
struct UnitClasses {
    std::vector<RunMap::DenseBlock> blocks;  // a is the unit, b its first byte by the guess
    std::vector<RunMap::DenseWide> wide;     // the units of three bytes, where the guess has them
    std::size_t units = 0;                   // before the first U+0000, or all
    std::int64_t bytes = 0;                  // by the guess
    std::int64_t surrogates = 0, replacements = 0;
    std::int64_t questionMarks = 0;          // where the guess reads them
};

#if defined(__SSE2__)
// A whole block of 64 units with SSE2 (every x86-64 has it), 8 at a time, the counts kept in
// vectors until the block's end. Gives false, with nothing counted, when the block holds a
// U+0000: the plain loop takes it, to stop there.
inline bool ClassifyBlock(const char16_t* u, const SingleUnits& singles, UnitClasses& c, std::uint64_t* two) {
    const __m128i zero = _mm_setzero_si128();
    __m128i questionMarks = zero, surrogates = zero, replacements = zero, zeros = zero;
    std::uint64_t bits = 0;
    for (int j = 0; j < 8; ++j) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8 * j));
        auto eq = [&x](char16_t v) { return _mm_cmpeq_epi16(x, _mm_set1_epi16(static_cast<short>(v))); };
        const __m128i replacement = eq(kReplacement);
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        __m128i single = _mm_or_si128(_mm_or_si128(ascii, eq(singles.one[0])), _mm_or_si128(eq(singles.one[1]), replacement));
        for (int k = 0; k < singles.ranges; ++k) {
            // x - first, wrapped, at most span: saturating subtraction of span leaves 0.
            const __m128i offset = _mm_sub_epi16(x, _mm_set1_epi16(static_cast<short>(singles.first[k])));
            single = _mm_or_si128(single, _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(static_cast<short>(singles.span[k]))), zero));
        }
        const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(static_cast<short>(0xF800))),
                                                  _mm_set1_epi16(static_cast<short>(0xD800)));
        // A match is all ones, -1: subtracting counts it.
        questionMarks = _mm_sub_epi16(questionMarks, eq(u'?'));
        surrogates = _mm_sub_epi16(surrogates, surrogate);
        replacements = _mm_sub_epi16(replacements, replacement);
        zeros = _mm_or_si128(zeros, eq(0));
        const auto singles = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(single, single)) & 0xFF);
        bits |= (~singles & 0xFF) << (8 * j);
    }
    if (_mm_movemask_epi8(zeros) != 0) return false;
    auto sum = [](__m128i v) {
        alignas(16) std::int16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        std::int64_t total = 0;
        for (std::int16_t lane : lanes) total += lane;
        return total;
    };
    c.questionMarks += sum(questionMarks);
    c.surrogates += sum(surrogates);
    c.replacements += sum(replacements);
    *two = bits;
    return true;
}
#endif

// In a double-byte code page: two bytes for a unit at or above 0x80 that is none of the code
// page's single bytes there, nor U+FFFD, the decoder's stand-in for a byte it cannot show. A
// character the code page lacks is one "?" instead: the question marks tell whether any is.
struct DoubleByteGuess {
    static constexpr bool kWide = false;
    explicit DoubleByteGuess(const ByteClasses& classes) : codePage(classes), singles(classes) {}
    const ByteClasses& codePage;
    SingleUnits singles;  // the same, for the vector loop
    unsigned two(char16_t x) const { return (x >= 0x80) & !codePage.isSingleUnit(x) & (x != kReplacement); }
    static unsigned three(char16_t) { return 0; }
};

// In UTF-8: one byte for ASCII, two below U+0800, three above; right only without surrogates.
struct Utf8Guess {
    static constexpr bool kWide = true;
    static unsigned two(char16_t x) { return (x >= 0x80) & (x < 0x800); }
    static unsigned three(char16_t x) { return x >= 0x800; }
};

template <typename Guess>
UnitClasses ClassifyUnits(std::u16string_view units, const Guess& guess) {
    UnitClasses c;
    const char16_t* u = units.data();
    const std::size_t n = units.size();
    c.blocks.reserve(n / 64 + 1);
    if constexpr (Guess::kWide) c.wide.reserve(n / 64 + 1);
    std::size_t i = 0;
    bool stop = false;
    while (i < n && !stop) {
        const std::size_t end = std::min(n, i + 64);
        std::uint64_t two = 0, three = 0;
        std::size_t k = i;
#if defined(__SSE2__)
        if constexpr (!Guess::kWide) {
            if (end - i == 64 && ClassifyBlock(u + i, guess.singles, c, &two)) k = end;
        }
#endif
        for (; k < end; ++k) {
            const char16_t x = u[k];
            if (x == 0) {
                stop = true;
                break;
            }
            if constexpr (!Guess::kWide) c.questionMarks += x == u'?';
            c.surrogates += (x & 0xF800) == 0xD800;
            c.replacements += x == kReplacement;
            two |= static_cast<std::uint64_t>(guess.two(x)) << (k - i);
            if constexpr (Guess::kWide) three |= static_cast<std::uint64_t>(guess.three(x)) << (k - i);
        }
        if (k > i) {
            c.blocks.push_back({static_cast<std::int64_t>(i), c.bytes, 0, two});
            if constexpr (Guess::kWide) c.wide.push_back({0, three});
        }
        c.bytes += static_cast<std::int64_t>(k - i) + std::popcount(two) + 2 * std::popcount(three);
        i = k;
    }
    c.units = i;
    return c;
}

// The map the guess gives, its side A the units and side B the bytes.
RunMap GuessedMap(UnitClasses&& c) {
    const auto units = static_cast<std::int64_t>(c.units);
    return RunMap::Dense(std::move(c.blocks), units, units, c.bytes, std::move(c.wide));
}

// The runs of a walk over characters, 64 a block: each run's lengths on both sides, one or
// two, or with kWide one to four.
template <bool kWide>
class DenseWriter {
public:
    explicit DenseWriter(std::size_t runs) {
        blocks_.reserve(runs / 64 + 1);
        if constexpr (kWide) wide_.reserve(runs / 64 + 1);
    }
    void add(unsigned lengthA, unsigned lengthB) {
        const unsigned a = lengthA - 1, b = lengthB - 1;
        block_.twoA |= static_cast<std::uint64_t>(a & 1) << r_;
        block_.twoB |= static_cast<std::uint64_t>(b & 1) << r_;
        if constexpr (kWide) {
            wideBlock_.plusA |= static_cast<std::uint64_t>(a >> 1) << r_;
            wideBlock_.plusB |= static_cast<std::uint64_t>(b >> 1) << r_;
        }
        a_ += lengthA;
        b_ += lengthB;
        ++runs_;
        if (++r_ == 64) flush();
    }
    // Eight runs of one on both sides, where the block begun has room for them whole.
    bool roomForEight() const { return r_ <= 56; }
    void addEightOnes() {
        a_ += 8;
        b_ += 8;
        runs_ += 8;
        r_ += 8;
        if (r_ == 64) flush();
    }
    RunMap finish() {
        if (r_ > 0) flush();
        return RunMap::Dense(std::move(blocks_), runs_, a_, b_, std::move(wide_));
    }
    std::int64_t runs() const { return runs_; }

private:
    void flush() {
        blocks_.push_back(block_);
        block_ = {a_, b_, 0, 0};
        if constexpr (kWide) {
            wide_.push_back(wideBlock_);
            wideBlock_ = {0, 0};
        }
        r_ = 0;
    }
    std::vector<RunMap::DenseBlock> blocks_;
    std::vector<RunMap::DenseWide> wide_;
    RunMap::DenseBlock block_{0, 0, 0, 0};
    RunMap::DenseWide wideBlock_{0, 0};
    std::int64_t a_ = 0, b_ = 0, runs_ = 0;
    unsigned r_ = 0;
};

// The characters of a text against the bytes GB18030 or UTF-8 made of them, one character at a
// time: every character is one whole unit of the bytes (a question mark for a lone surrogate).
template <Stepping S>
bool MapOwnCharactersToBytes(std::u16string_view units, std::string_view text, RunMap* map, Substitutions* subs) {
    const std::size_t n = units.size(), m = text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const char16_t* u = units.data();
    DenseWriter<true> runs(std::min(n, m));
    std::size_t i = 0, p = 0;
    std::int64_t written = 0;
    while (i < n && p < m) {
        const unsigned pair = IsHighSurrogate(u[i]) & IsLowSurrogate(i + 1 < n ? u[i + 1] : 0);
        const auto length = static_cast<unsigned>(UnitLength<S>(bytes + p, m - p));
        if (bytes[p] == '?' && u[i] != u'?') {
            if (written++ == 0 && subs) {
                subs->first = u[i];  // a lone surrogate: the only character these lack
                subs->firstChar = runs.runs();
                subs->firstUnit = static_cast<std::int64_t>(i);
            }
        }
        runs.add(1 + pair, length);
        i += 1 + pair;
        p += length;
    }
    if (p != m || (i < n && u[i] != 0)) return false;
    if (subs) subs->count = written;
    *map = runs.finish();
    return true;
}

// The bytes of a text decoded from GB18030 or UTF-8 against its characters, one character at a
// time as the decoder reads them.
template <Stepping S>
RunMap MapOwnBytesToCharacters(std::string_view text, UnshownBytes* unshown) {
    const std::size_t m = text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    DenseWriter<true> runs(m);
    for (std::size_t p = 0; p < m;) {
        if (bytes[p] < 0x80) {
            runs.add(1, 1);
            ++p;
            continue;
        }
        const DecodedCharacter c = CharacterAt<S>(bytes + p, m - p);
        if (c.unshown) {
            if (unshown->count == 0) {
                unshown->first = bytes[p];
                unshown->firstByte = static_cast<std::int64_t>(p);
                unshown->firstChar = runs.runs();
            }
            unshown->count += c.bytes;
        }
        runs.add(c.bytes, c.units);
        p += c.bytes;
    }
    return runs.finish();
}

}  // namespace

std::int64_t CountSubstitutions(TextRef text, std::string_view bytes) {
    if (text.isCompact()) return 0;
    std::u16string_view u = text.units();
    // Up to a U+0000, where the bytes end too; a text holds one seldom.
    if (CountEqual(u.data(), u.size(), u'\0') != 0) u = u.substr(0, u.find(u'\0'));
    const auto typed = static_cast<std::int64_t>(CountEqual(u.data(), u.size(), u'?'));
    return static_cast<std::int64_t>(CountEqual(bytes.data(), bytes.size(), '?')) - typed;
}

bool ShowsReplacement(TextRef shown) {
    return !shown.isCompact() &&
           CountEqual(shown.units().data(), shown.units().size(), kReplacement) != 0;
}

bool MapCharactersToBytes(TextRef text, std::string_view bytes, RunMap* map, Substitutions* subs,
                          const ByteClasses& codePage) {
    *map = RunMap();
    if (subs) *subs = Substitutions();
    if (text.isCompact()) {
        // Byte for byte, up to the end of the bytes or a U+0000 where they end.
        const std::string_view t = text.bytes();
        if (t.substr(0, bytes.size()) != bytes || (t.size() > bytes.size() && t[bytes.size()] != 0)) return false;
        map->add(1, 1, static_cast<std::int64_t>(bytes.size()));
        return true;
    }
    const std::u16string_view units = text.units();
    const std::size_t n = units.size(), m = bytes.size();
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const char16_t* u = units.data();

    if (n == m && AllBelow0x80(b, m)) {
        // Every character gave one byte, for a pair of surrogates or a character that came
        // out as nothing would leave fewer bytes than code units; a character that did not
        // fit is any that is not ASCII itself.
        map->add(1, 1, static_cast<std::int64_t>(n));
        if (subs && !AllBelow0x80(u, n)) {
            for (std::size_t i = 0; i < n; ++i) {
                if (u[i] < 0x80) continue;
                if (subs->count++ == 0) {
                    subs->first = u[i];
                    subs->firstChar = subs->firstUnit = static_cast<std::int64_t>(i);
                }
            }
        }
        return true;
    }

    const Stepping stepping = codePage.info().stepping;
    if (stepping == Stepping::kUtf8) {
        // Without surrogates the units tell the bytes exactly.
        UnitClasses c = ClassifyUnits(units, Utf8Guess{});
        if (c.surrogates == 0 && c.bytes == static_cast<std::int64_t>(m)) {
            *map = GuessedMap(std::move(c));
            return true;
        }
    } else {
        // The units alone tell the bytes when no character was written as 3F and none is a
        // pair: each took two bytes unless it is ASCII or one of the code page's single
        // bytes above 7F. Whether that holds, the total says (in GB18030 a character of four
        // bytes makes the total larger).
        UnitClasses c = ClassifyUnits(units, DoubleByteGuess(codePage));
        if (c.surrogates == 0 && c.bytes == static_cast<std::int64_t>(m) &&
            static_cast<std::int64_t>(CountEqual(bytes.data(), m, '?')) == c.questionMarks) {
            *map = GuessedMap(std::move(c));
            return true;
        }
    }
    if (stepping == Stepping::kUtf8 || stepping == Stepping::kGb18030) {
        const bool mapped = stepping == Stepping::kUtf8 ? MapOwnCharactersToBytes<Stepping::kUtf8>(units, bytes, map, subs)
                                                        : MapOwnCharactersToBytes<Stepping::kGb18030>(units, bytes, map, subs);
        if (!mapped && subs) *subs = Substitutions();
        return mapped;
    }

    // One pass without a branch per character: the bytes say how many each character took
    // (a first byte of two, or one byte), the code units whether it is a pair. A 3F byte is
    // a question mark typed or a character written as one (no byte of a two-byte character
    // is 3F in any of the code pages).
    DenseWriter<false> runs(std::min(n, m));
    std::size_t i = 0, p = 0;
    std::int64_t written = 0;
    while (i < n && p < m) {
        const unsigned pair = IsHighSurrogate(u[i]) & IsLowSurrogate(i + 1 < n ? u[i + 1] : 0);
        const unsigned two = codePage.isLead(b[p]);
        const unsigned asWritten = (b[p] == '?') & (u[i] != u'?');
        if (asWritten && written == 0 && subs) {
            subs->first = pair ? CodePointOf(u[i], u[i + 1]) : u[i];
            subs->firstChar = runs.runs();
            subs->firstUnit = static_cast<std::int64_t>(i);
        }
        written += asWritten;
        runs.add(1 + pair, 1 + two);
        i += 1 + pair;
        p += 1 + two;
    }
    // The bytes must end with the characters, or where the text holds a zero.
    if (p != m || (i < n && u[i] != 0)) {
        if (subs) *subs = Substitutions();
        return false;
    }
    if (subs) subs->count = written;
    *map = runs.finish();
    return true;
}

RunMap MapBytesToCharacters(std::string_view bytes, std::u16string_view shown, UnshownBytes* unshown,
                            const ByteClasses& codePage) {
    *unshown = UnshownBytes();
    const std::size_t m = bytes.size();
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    RunMap map;
    if (AllBelow0x80(b, m)) {
        map.add(1, 1, static_cast<std::int64_t>(m));
        return map;
    }
    const Stepping stepping = codePage.info().stepping;
    // Where the characters shown hold no pair, they tell their bytes (the guess), and the
    // total says whether the guess holds. In GB18030 and UTF-8 a U+FFFD stands for one to four
    // bytes and makes the walk decide; in a double-byte code page it stands for one byte (no
    // pair of bytes gives U+FFFD), and a pair that the code page leaves unassigned shows as
    // '?', one character for two bytes, which the total tells.
    const auto guessed = [&](UnitClasses&& c, bool replacementsHold) -> bool {
        if (c.surrogates != 0 || (!replacementsHold && c.replacements != 0) || c.units != shown.size() ||
            c.bytes != static_cast<std::int64_t>(m))
            return false;
        map = GuessedMap(std::move(c)).swapped();
        return true;
    };
    if (stepping == Stepping::kUtf8 || stepping == Stepping::kGb18030) {
        if (!shown.empty() && (stepping == Stepping::kUtf8 ? guessed(ClassifyUnits(shown, Utf8Guess{}), false)
                                                           : guessed(ClassifyUnits(shown, DoubleByteGuess(codePage)), false)))
            return map;
        return stepping == Stepping::kUtf8 ? MapOwnBytesToCharacters<Stepping::kUtf8>(bytes, unshown)
                                           : MapOwnBytesToCharacters<Stepping::kGb18030>(bytes, unshown);
    }
    if (!shown.empty()) {
        UnitClasses c = ClassifyUnits(shown, DoubleByteGuess(codePage));
        const std::int64_t replacements = c.replacements;
        if (guessed(std::move(c), true)) {
            if ((unshown->count = replacements) > 0) {
                const auto first = static_cast<std::int64_t>(std::find(shown.begin(), shown.end(), kReplacement) - shown.begin());
                unshown->firstChar = first;
                unshown->firstByte = map.startOn(RunMap::kA, first);
                unshown->first = b[unshown->firstByte];
            }
            return map;
        }
    }
    DenseWriter<false> runs(m);
    std::int64_t count = 0;
    for (std::size_t p = 0; p < m;) {
        // Eight ASCII bytes at once: eight characters of one byte each.
        if (runs.roomForEight() && m - p >= 8 && EightBelow0x80(b + p)) {
            runs.addEightOnes();
            p += 8;
            continue;
        }
        const unsigned lead = codePage.isLead(b[p]);
        const unsigned trail = codePage.isTrail(p + 1 < m ? b[p + 1] : 0);
        const unsigned two = lead & trail;
        const unsigned alone = lead & (trail ^ 1);
        if (alone && count == 0) {
            unshown->first = b[p];
            unshown->firstByte = static_cast<std::int64_t>(p);
            unshown->firstChar = runs.runs();
        }
        count += alone;
        // Every character of the code page is one code unit.
        runs.add(1 + two, 1);
        p += 1 + two;
    }
    unshown->count = count;
    return runs.finish();
}

}  // namespace marvek

// The maps behind the linked highlight, without a window or a toolkit: RunMap against a plain
// list of run starts, the character and piece maps against a code page whose converter is a
// stand-in and the decoder's own pieces, and the links between the boxes through a few
// conversions. Seeded: a failure names its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "core/hex_to_text.h"
#include "core/listing_check.h"
#include "core/text_to_hex.h"
#include "links/char_bytes.h"
#include "links/conversion_links.h"
#include "links/notices.h"
#include "links/piece_map.h"
#include "tests/core/rule_ops.h"
#include "window/code_page_table.h"

namespace marvek {
namespace {

using Range = RunMap::Range;
using Side = RunMap::Side;
using enum Box;

// The stand-in converter's characters of a lead and a trail byte: one-to-one, below the
// surrogates, with 中 and 文 at their bytes in code page 936 wherever those bytes are a pair (the
// cases below are written in 936). A trail byte of FE gives none, as converters leave some
// pairs unassigned. The single bytes are the table's own, from core/code_pages.h.
constexpr int kTrails = 0xFF - 0x40;
constexpr char16_t Formula(int lead, int trail) { return static_cast<char16_t>(0x4E00 + (lead - 0x81) * kTrails + (trail - 0x40)); }
struct Placed {
    char16_t c;
    int lead, trail;
};
constexpr Placed kPlaced[] = {{u'中', 0xD6, 0xD0}, {u'文', 0xCE, 0xC4}};

bool IsPair(const ByteClasses& c, int lead, int trail) {
    return c.isLead(static_cast<std::uint8_t>(lead)) && c.isTrail(static_cast<std::uint8_t>(trail));
}

char16_t PairChar(const ByteClasses& c, int lead, int trail) {
    for (const Placed& p : kPlaced) {
        if (!IsPair(c, p.lead, p.trail)) continue;
        if (lead == p.lead && trail == p.trail) return p.c;
        if (Formula(lead, trail) == p.c) return Formula(p.lead, p.trail);
    }
    return Formula(lead, trail);
}

int PairBytes(const ByteClasses& c, char16_t u, char* out) {
    int k = u - 0x4E00;
    for (const Placed& p : kPlaced) {
        if (!IsPair(c, p.lead, p.trail)) continue;
        if (u == p.c) k = Formula(p.lead, p.trail) - 0x4E00;
        else if (u == Formula(p.lead, p.trail)) k = p.c - 0x4E00;
    }
    if (k < 0 || k >= 0x7E * kTrails || 0x40 + k % kTrails == 0xFE) return 0;
    out[0] = static_cast<char>(0x81 + k / kTrails);
    out[1] = static_cast<char>(0x40 + k % kTrails);
    return 2;
}

const CodePageTable& Table(CodePageId id) {
    static const CodePageTables tables([](CodePageId id) {
        const ByteClasses& c = ClassesOf(id);
        return std::make_unique<PlatformTable>(
            id, [&c](char16_t u, char* out) { return PairBytes(c, u, out); },
            [&c](std::string_view bytes, std::u16string& out) {
                const auto lead = static_cast<unsigned char>(bytes[0]);
                const auto trail = static_cast<unsigned char>(bytes.size() > 1 ? bytes[1] : 0);
                out += bytes.size() == 2 && trail != 0xFE ? PairChar(c, lead, trail) : kReplacement;
            });
    });
    return tables[id];
}

// The code page of the tests that name none.
const ByteClasses& kGbk = ClassesOf(CodePageId::k936);

Text Encode(std::u16string_view s, CodePageId id = CodePageId::k936) { return Table(id).encode(s); }
std::u16string Decode(const Text& t, CodePageId id = CodePageId::k936) { return std::u16string(Table(id).decode(t.view())); }

// The plain statement: the starts of every run on both sides.
struct PlainRuns {
    std::vector<std::int64_t> a{0}, b{0};
    void add(std::int64_t la, std::int64_t lb, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            a.push_back(a.back() + la);
            b.push_back(b.back() + lb);
        }
    }
    std::int64_t runs() const { return static_cast<std::int64_t>(a.size()) - 1; }
    const std::vector<std::int64_t>& on(Side s) const { return s == Side::kA ? a : b; }
    std::int64_t runAt(Side s, std::int64_t pos) const {
        // The first run that ends after pos.
        const auto& v = on(s);
        return std::upper_bound(v.begin() + 1, v.end(), pos) - (v.begin() + 1);
    }
};

TEST(RunMap, AgreesWithAPlainListOfRuns) {
    const std::uint64_t seed = 20261213;
    std::mt19937_64 rng(seed);
    auto below = [&](int n) { return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n)); };
    for (int round = 0; round < 40; ++round) {
        RunMap map;
        PlainRuns plain;
        const std::int64_t adds = below(400);
        for (std::int64_t i = 0; i < adds; ++i) {
            // Mostly short runs of one or two shapes, now and then a long one, a run with
            // nothing on a side, or a long repetition.
            std::int64_t la = 1 + below(2), lb = 1 + below(2), count = 1 + below(3);
            if (below(10) == 0) la = below(40);
            if (below(10) == 0) lb = below(3);
            if (below(12) == 0) count = 1 + below(600);
            map.add(la, lb, count);
            plain.add(la, lb, count);
        }
        const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
        ASSERT_EQ(map.runs(), plain.runs()) << where;
        for (Side s : {Side::kA, Side::kB}) {
            const auto& starts = plain.on(s);
            ASSERT_EQ(map.total(s), starts.back()) << where;
            for (std::int64_t k = 0; k <= plain.runs(); ++k)
                ASSERT_EQ(map.startOn(s, k), starts[static_cast<std::size_t>(k)]) << where << ", run " << k;
            for (std::int64_t pos = 0; pos <= starts.back(); ++pos)
                ASSERT_EQ(map.runAt(s, pos), plain.runAt(s, pos)) << where << ", position " << pos;
            for (int q = 0; q < 50; ++q) {
                const std::int64_t from = below(static_cast<int>(starts.back()) + 2);
                const std::int64_t to = from + below(40);
                const RunMap::Cover c = map.cover(s, {from, to});
                const std::int64_t end = std::min(to, starts.back());
                if (from >= end) {
                    EXPECT_TRUE(c.runs.empty()) << where;
                    continue;
                }
                const std::int64_t first = plain.runAt(s, from), last = plain.runAt(s, end - 1) + 1;
                EXPECT_EQ(c.runs, (Range{first, last})) << where << ", cover " << from << ".." << to;
                EXPECT_EQ(c.a, (Range{plain.a[static_cast<std::size_t>(first)], plain.a[static_cast<std::size_t>(last)]})) << where;
                EXPECT_EQ(c.b, (Range{plain.b[static_cast<std::size_t>(first)], plain.b[static_cast<std::size_t>(last)]})) << where;
            }
        }
    }
}

TEST(RunMap, TenMillionRunsOfOneShapeTakeAlmostNothing) {
    RunMap map;
    map.add(1, 1, 10'000'000);
    map.add(2, 1, 3);
    map.add(3, 1, 10'000'000);
    EXPECT_LT(map.bytesUsed(), 1024u);
    EXPECT_EQ(map.runAt(Side::kA, 10'000'004), 10'000'002);
    EXPECT_EQ(map.cover(Side::kB, {10'000'001, 10'000'005}).a, (Range{10'000'002, 10'000'012}));
}

struct CharCase {
    const char* name;
    std::u16string text;
    std::vector<std::pair<int, int>> runs;  // code units and bytes of each character
    Substitutions subs;
};

// Test names and failures show the case by its name.
void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

class CharactersToBytes : public ::testing::TestWithParam<CharCase> {};

TEST_P(CharactersToBytes, FollowTheCodePage) {
    const CharCase& c = GetParam();
    const Text bytes = Encode(c.text);
    RunMap map;
    Substitutions subs;
    ASSERT_TRUE(MapCharactersToBytes(c.text, bytes.view(), &map, &subs, kGbk));
    ASSERT_EQ(map.runs(), static_cast<std::int64_t>(c.runs.size()));
    for (std::size_t k = 0; k < c.runs.size(); ++k) {
        const auto run = static_cast<std::int64_t>(k);
        EXPECT_EQ(map.startOn(Side::kA, run + 1) - map.startOn(Side::kA, run), c.runs[k].first) << "character " << k;
        EXPECT_EQ(map.startOn(Side::kB, run + 1) - map.startOn(Side::kB, run), c.runs[k].second) << "character " << k;
    }
    EXPECT_EQ(subs, c.subs);
}

const CharCase kCharCases[] = {
    {"Ascii", u"AB", {{1, 1}, {1, 1}}, {}},
    {"TwoByteCharacters", u"a中b", {{1, 1}, {1, 2}, {1, 1}}, {}},
    {"LineBreak", u"A\r\nB", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {}},
    {"EuroIsOneByte", u"€中", {{1, 1}, {1, 2}}, {}},
    {"OutsideTheCodePage", u"ab½中½", {{1, 1}, {1, 1}, {1, 1}, {1, 2}, {1, 1}}, {2, 0xBD, 2, 2}},
    {"SurrogatePairIsOneCharacter", u"x\U0001F600y", {{1, 1}, {2, 1}, {1, 1}}, {1, 0x1F600, 1, 1}},
    {"LoneSurrogate", u"a\xD800" u"b", {{1, 1}, {1, 1}, {1, 1}}, {1, 0xD800, 1, 1}},
    {"AQuestionMarkTypedIsNone", u"?中", {{1, 1}, {1, 2}}, {}},
    {"TextEndsAtAZero", std::u16string(u"A\0中", 3), {{1, 1}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Links, CharactersToBytes, ::testing::ValuesIn(kCharCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharactersToBytes, BytesThatAreNotTheTextsAreRefused) {
    RunMap map;
    Substitutions subs;
    EXPECT_FALSE(MapCharactersToBytes(u"AB", "A", &map, &subs, kGbk));      // a character came out as nothing
    EXPECT_FALSE(MapCharactersToBytes(u"\u00ADB", "B", &map, &subs, kGbk));  // likewise, before a letter
    EXPECT_FALSE(MapCharactersToBytes(u"A", "AB", &map, &subs, kGbk));      // bytes left over
    EXPECT_FALSE(MapCharactersToBytes(u"\u4E2D", "\xD6", &map, &subs, kGbk));
    EXPECT_EQ(map.runs(), 0);
}

// The random tests below run in every code page offered.
class InCodePage : public ::testing::TestWithParam<CodePageId> {
protected:
    const ByteClasses& classes = ClassesOf(GetParam());
    Text encode(std::u16string_view s) const { return Encode(s, GetParam()); }
    std::u16string decode(const Text& t) const { return Decode(t, GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(CodePages, InCodePage,
                         ::testing::Values(CodePageId::k936, CodePageId::k950, CodePageId::k932, CodePageId::k949),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

// Random texts of every kind of character: the map's bytes of each character are what the
// code page makes of that character alone.
TEST_P(InCodePage, EachCharacterAsTheCodePageWritesIt) {
    const std::uint64_t seed = 936;
    std::mt19937_64 rng(seed);
    // Characters of one byte above 7F in some code page (€, U+F8F5, ｱ, U+0080), of two, of
    // none, and ones that stand for nothing.
    const char16_t kChars[] = {u'A', u'中', u'€', 0xF8F5, u'\r', u'\n', u' ', u'文', 0xE000, 0x3000, u'é', 0x0410,
                               u'?', u'½', 0xFFFD, 0xD83D, 0xDE00, 0xD800, 0xDC00, 0x00AD, u'ｱ', 0x0080, 0xF8F0, u'한'};
    for (int round = 0; round < 200; ++round) {
        // Mostly texts without a question mark or a surrogate, which the map takes from the
        // code units alone, and now and then a zero, where the bytes end.
        std::u16string s;
        const int n = static_cast<int>(rng() % 200);
        const std::size_t kinds = round % 2 ? std::size(kChars) : 4;
        for (int i = 0; i < n; ++i) s += kChars[rng() % kinds];
        if (round % 7 == 0 && n > 0) s[static_cast<std::size_t>(rng() % static_cast<std::uint64_t>(n))] = 0;
        const Text bytes = encode(s);
        RunMap map;
        Substitutions subs;
        ASSERT_TRUE(MapCharactersToBytes(s, bytes.view(), &map, &subs, classes)) << "seed " << seed << ", round " << round;
        std::int64_t questionMarks = 0;
        for (std::int64_t k = 0; k < map.runs(); ++k) {
            const std::int64_t u = map.startOn(Side::kA, k), b = map.startOn(Side::kB, k);
            const std::u16string ch = s.substr(static_cast<std::size_t>(u), static_cast<std::size_t>(map.startOn(Side::kA, k + 1) - u));
            const std::string_view got = bytes.view().substr(static_cast<std::size_t>(b), static_cast<std::size_t>(map.startOn(Side::kB, k + 1) - b));
            ASSERT_EQ(got, encode(ch).view()) << "seed " << seed << ", round " << round << ", character " << k;
            if (got == "?" && ch != u"?") ++questionMarks;
        }
        EXPECT_EQ(subs.count, questionMarks);
    }
}

// Random bytes: one run per character that the code page shows, and the unshown ones are
// exactly the replacement characters.
TEST_P(InCodePage, BytesToCharactersAgreeWithTheCodePage) {
    const std::uint64_t seed = 1936;
    std::mt19937_64 rng(seed);
    for (int round = 0; round < 500; ++round) {
        // Every other round long enough for many blocks, with runs of ASCII that the map
        // takes eight bytes at a time.
        std::string bytes;
        const int n = static_cast<int>(rng() % (round % 2 ? 400 : 40));
        for (int i = 0; i < n; ++i) {
            const unsigned r = static_cast<unsigned>(rng() % 5);
            if (r == 4 && round % 2) bytes += std::string(rng() % 20, 'a');
            bytes += static_cast<char>(r == 0 ? 0x20 + rng() % 0x60 : r == 1 ? 0x81 + rng() % 0x7E : 1 + rng() % 255);
        }
        const Text text(bytes);
        const std::u16string shown = decode(text);
        // From the characters shown, and by a walk over the bytes alone.
        UnshownBytes unshown, walked;
        const RunMap map = MapBytesToCharacters(text.view(), shown, &unshown, classes);
        const RunMap walk = MapBytesToCharacters(text.view(), {}, &walked, classes);
        const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
        ASSERT_EQ(unshown, walked) << where;
        ASSERT_EQ(walk.runs(), map.runs()) << where;
        for (std::int64_t k = 0; k <= map.runs(); ++k) ASSERT_EQ(walk.startOn(Side::kA, k), map.startOn(Side::kA, k)) << where;
        ASSERT_EQ(map.total(Side::kA), static_cast<std::int64_t>(text.size())) << where;
        ASSERT_EQ(map.total(Side::kB), static_cast<std::int64_t>(shown.size())) << where;
        ASSERT_EQ(map.runs(), static_cast<std::int64_t>(shown.size())) << where;
        for (std::int64_t k = 0; k < map.runs(); ++k) {
            const std::int64_t b = map.startOn(Side::kA, k), len = map.startOn(Side::kA, k + 1) - b;
            const std::u16string alone = decode(Text(text.view().substr(static_cast<std::size_t>(b), static_cast<std::size_t>(len))));
            ASSERT_EQ(alone.size(), 1u) << where << ", character " << k;
            ASSERT_EQ(alone[0], shown[static_cast<std::size_t>(k)]) << where << ", character " << k;
        }
        EXPECT_EQ(unshown.count, std::count(shown.begin(), shown.end(), kReplacement)) << where;
        if (unshown.count > 0) {
            EXPECT_EQ(shown[static_cast<std::size_t>(unshown.firstChar)], kReplacement) << where;
            EXPECT_EQ(static_cast<std::int64_t>(shown.find(kReplacement)), unshown.firstChar) << where;
        }
    }
}

// The pieces' runs start where the decoder's pieces start, on clean and on messy listings.
TEST(Pieces, StartWhereTheDecodersPiecesStart) {
    const std::string kListings[] = {"41 42 43 ", "41 42 43", "41  42", " 41", "41 \r\n42 ", "\xB0 41 4",
                                     "41 \xD6\xD0 42 ", "414243", "41 00 42 ", "41 \xB0", ""};
    for (const std::string& listing : kListings) {
        const Text t(listing);
        const std::vector<Text> pieces = SplitAtSpaces(t);
        const auto decoded = static_cast<std::int64_t>(HexToText(t, CodePageId::k936).size());
        const bool allPairs = CheckListing(t, CodePageId::k936).oddPieces == 0;
        const PieceMap map = PieceMap::Of(listing, decoded, allPairs);
        ASSERT_EQ(map.runs(), decoded) << listing;
        std::int64_t start = 0;
        for (std::int64_t k = 0; k < decoded; ++k) {
            EXPECT_EQ(map.startOn(Side::kA, k), start) << listing << ", piece " << k;
            EXPECT_EQ(map.startOn(Side::kB, k), k);
            start += static_cast<std::int64_t>(pieces[static_cast<std::size_t>(k)].size()) + 1;
        }
        if (decoded == static_cast<std::int64_t>(pieces.size())) {
            EXPECT_EQ(map.total(Side::kA), static_cast<std::int64_t>(listing.size())) << listing;
        }
        if (allPairs) {
            EXPECT_LT(map.bytesUsed(), 200u) << listing;
        }
    }
}

// Messy listings of every length, long enough for many words of the map, cut short by a
// decoded zero now and then: every piece starts where the decoder's pieces start, and every
// byte lies in its own piece.
TEST_P(InCodePage, MessyListingsAgainstTheDecodersPieces) {
    const std::uint64_t seed = 3936;
    std::mt19937_64 rng(seed);
    const Stepping stepping = classes.info().stepping;
    const char* const kTokens[] = {"41", "4", "G0", "7a", "\r\n42", "\xD6\xD0", "\xB0 ", "\xA1", "00", "414243", "",
                                   "\x81 ", "\xB1 ", "\xE0"};
    for (int round = 0; round < 300; ++round) {
        std::string listing;
        const int n = static_cast<int>(rng() % 120);
        for (int i = 0; i < n; ++i) {
            listing += kTokens[rng() % std::size(kTokens)];
            listing.append(1 + (rng() % 6 == 0 ? rng() % 3 : 0), ' ');
        }
        if (rng() % 3 == 0 && !listing.empty()) listing.pop_back();
        const Text t(listing);
        const auto decoded = static_cast<std::int64_t>(HexToText(t, GetParam()).size());
        const PieceMap map = PieceMap::Of(listing, decoded, false, stepping);
        const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
        ASSERT_EQ(map.runs(), decoded) << where;
        std::vector<std::int64_t> starts{0};
        for (const Text& piece : SplitAtSpaces(t, stepping)) starts.push_back(starts.back() + static_cast<std::int64_t>(piece.size()) + 1);
        const std::int64_t end = std::min<std::int64_t>(starts[static_cast<std::size_t>(decoded)], static_cast<std::int64_t>(listing.size()));
        ASSERT_EQ(map.total(Side::kA), end) << where;
        for (std::int64_t k = 0; k < decoded; ++k) {
            ASSERT_EQ(map.startOn(Side::kA, k), starts[static_cast<std::size_t>(k)]) << where << ", piece " << k;
            for (std::int64_t b = starts[static_cast<std::size_t>(k)]; b < std::min(starts[static_cast<std::size_t>(k) + 1], end); ++b)
                ASSERT_EQ(map.runAt(Side::kA, b), k) << where << ", byte " << b;
        }
    }
}

// Three boxes and the two buttons' conversions, as the handlers make them.
class Boxes {
public:
    std::u16string box[3];
    ConversionLinks links;

    void edit(Box b, const std::u16string& text) {
        box[Index(b)] = text;
        links.noteChange(b);
    }
    void toHex() {
        const Text source = Encode(box[0]);
        edit(编辑框2, Decode(TextToHex(source)));
        RunMap characters;
        Substitutions subs;
        if (MapCharactersToBytes(box[0], source.view(), &characters, &subs, kGbk)) links.linkListing(std::move(characters));
    }
    void toText() {
        const Text listing = Encode(box[1]);
        const Text decoded = HexToText(listing, CodePageId::k936);
        edit(编辑框3, Decode(decoded));
        RunMap listingChars, decodedChars;
        PieceMap pieces;
        Substitutions subs;
        UnshownBytes unshown;
        ASSERT_TRUE(MapCharactersToBytes(box[1], listing.view(), &listingChars, &subs, kGbk));
        pieces = PieceMap::Of(listing.view(), static_cast<std::int64_t>(decoded.size()), CheckListing(listing, CodePageId::k936).oddPieces == 0);
        const std::u16string shown = Decode(decoded);
        decodedChars = MapBytesToCharacters(decoded.view(), shown, &unshown, kGbk);
        links.linkDecoded(std::move(listingChars), std::move(pieces), std::move(decodedChars));
    }
    // What the selection highlights in each box, as the highlighted text.
    std::array<std::u16string, 3> select(Box b, std::int64_t from, std::int64_t to) const {
        const auto h = links.linked(b, {from, to}, box[1]);
        std::array<std::u16string, 3> shown;
        for (std::size_t i = 0; i < 3; ++i)
            shown[i] = box[i].substr(static_cast<std::size_t>(h.box[i].from), static_cast<std::size_t>(h.box[i].to - h.box[i].from));
        return shown;
    }
};

using Shown = std::array<std::u16string, 3>;

TEST(ConversionLinks, SelectionsHighlightWhatBelongsToThem) {
    Boxes b;
    b.edit(编辑框1, u"A中\r\n½x");
    b.toHex();
    ASSERT_EQ(b.box[1], u"41 D6 D0 0D 0A 3F 78 ");
    b.toText();
    ASSERT_EQ(b.box[2], u"A中\r\n?x");
    // From the text: its pairs, and what they decode to.
    EXPECT_EQ(b.select(编辑框1, 0, 1), (Shown{u"", u"41", u"A"}));
    EXPECT_EQ(b.select(编辑框1, 1, 2), (Shown{u"", u"D6 D0", u"中"}));
    EXPECT_EQ(b.select(编辑框1, 2, 4), (Shown{u"", u"0D 0A", u"\r\n"}));
    EXPECT_EQ(b.select(编辑框1, 4, 5), (Shown{u"", u"3F", u"?"}));
    // From the listing: half of a two-byte character is the whole character; a space alone
    // belongs to the pair before it.
    EXPECT_EQ(b.select(编辑框2, 3, 4), (Shown{u"中", u"", u"中"}));
    EXPECT_EQ(b.select(编辑框2, 7, 8), (Shown{u"中", u"", u"中"}));
    EXPECT_EQ(b.select(编辑框2, 1, 4), (Shown{u"A中", u"", u"A中"}));
    EXPECT_EQ(b.select(编辑框2, 2, 3), (Shown{u"A", u"", u"A"}));
    // From the decoded text.
    EXPECT_EQ(b.select(编辑框3, 1, 3), (Shown{u"中\r", u"D6 D0 0D", u""}));
    EXPECT_EQ(b.select(编辑框3, 5, 6), (Shown{u"x", u"78", u""}));
    // No selection, no highlight.
    EXPECT_EQ(b.select(编辑框1, 2, 2), (Shown{u"", u"", u""}));
}

TEST(ConversionLinks, AnEditEndsTheLinksOfItsBoxUntilTheNextConversion) {
    Boxes b;
    b.edit(编辑框1, u"中文");
    b.toHex();
    b.toText();
    ASSERT_EQ(b.select(编辑框1, 1, 2), (Shown{u"", u"CE C4", u"文"}));
    // An edited listing belongs to neither box.
    b.edit(编辑框2, b.box[1] + u"41");
    EXPECT_EQ(b.select(编辑框1, 1, 2), (Shown{u"", u"", u""}));
    EXPECT_EQ(b.select(编辑框2, 0, 2), (Shown{u"", u"", u""}));
    EXPECT_EQ(b.select(编辑框3, 0, 1), (Shown{u"", u"", u""}));
    // Decoding it links it to box 3, not to box 1.
    b.toText();
    EXPECT_EQ(b.select(编辑框2, 12, 14), (Shown{u"", u"", u"A"}));
    EXPECT_EQ(b.select(编辑框3, 0, 1), (Shown{u"", u"D6 D0", u""}));
    // Editing the source leaves the listing and its decoding linked.
    b.toHex();
    b.toText();
    b.edit(编辑框1, u"x" + b.box[0]);
    EXPECT_EQ(b.select(编辑框3, 0, 1), (Shown{u"", u"D6 D0", u""}));
    EXPECT_EQ(b.select(编辑框2, 0, 1), (Shown{u"", u"", u"中"}));
    // Editing the decoded text ends that link too.
    b.edit(编辑框3, b.box[2] + u"!");
    EXPECT_EQ(b.select(编辑框2, 0, 1), (Shown{u"", u"", u""}));
}

TEST(ConversionLinks, AnEditedListingDecodesPieceByPiece) {
    Boxes b;
    b.edit(编辑框2, u"41  4 \r\n42 d6d0 ");  // A, an empty piece, a single digit, CR LF 42, a long piece
    b.toText();
    ASSERT_EQ(TextToHex(HexToText(Encode(b.box[1]), CodePageId::k936)).view(), "41 D0 10 AA D6 ");
    EXPECT_EQ(b.select(编辑框2, 0, 1), (Shown{u"", u"", u"A"}));
    // The empty piece's D0, which the single digit's 10 cannot complete: shown as U+FFFD.
    EXPECT_EQ(b.select(编辑框2, 3, 4), (Shown{u"", u"", u"\uFFFD"}));
    EXPECT_EQ(b.select(编辑框3, 0, 1), (Shown{u"", u"41", u""}));
    // AA D6 is one character: the piece of CR LF 42 and the long piece together.
    EXPECT_EQ(b.select(编辑框3, 3, 4), (Shown{u"", u"\r\n42 d6d0", u""}));
    EXPECT_EQ(b.select(编辑框2, 14, 15), (Shown{u"", u"", b.box[2].substr(3, 1)}));
}

}  // namespace
}  // namespace marvek

namespace marvek {
namespace {

TEST(Notices, SayHowManyWhichFirstAndWhere) {
    EXPECT_EQ(SubstitutionNotice(3, 0xBD, 11), std::u16string(u"3 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+00BD，第 12 个字符"));
    EXPECT_EQ(SubstitutionNotice(1, 0x1F600, 0), std::u16string(u"1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 1 个字符"));
    EXPECT_TRUE(SubstitutionNotice(0, 0, -1).empty());

    DecodeFindings f;
    EXPECT_TRUE(DecodeNotice(f).empty());
    f.oddPieces = 2;
    f.firstPiece = u"\r\n42";
    f.firstPieceChar = 3;
    EXPECT_EQ(DecodeNotice(f), std::u16string(u"2 个片段不是两位十六进制数；第一个：“␍␊42”，第 4 个字符"));
    f.firstPiece.clear();
    f.unshownBytes = 1;
    f.firstByte = 0xD0;
    f.firstByteChar = 1;
    EXPECT_EQ(DecodeNotice(f), std::u16string(u"2 个片段不是两位十六进制数；第一个：空片段，第 4 个字符。"
                                              u"1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：D0，第 2 个字符"));
    EXPECT_EQ(QuotedPiece(u"0123456789"), std::u16string(u"01234567…"));
}

}  // namespace
}  // namespace marvek

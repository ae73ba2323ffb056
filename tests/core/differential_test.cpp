// The fast operations, on every path, against the plain reference over generated inputs.
// Seeded: every failure names its seed; MARVEK_SEED=<n> replays (or varies) the base seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/hex_to_text.h"
#include "core/listing_check.h"
#include "core/code_paths.h"
#include "core/remove_spaces.h"
#include "core/text_to_hex.h"
#include "reference.h"
#include "test_util.h"

namespace marvek {
namespace {

using testing::AvailablePaths;
using testing::HexOf;
using testing::PathName;

std::uint64_t BaseSeed() {
    const char* env = std::getenv("MARVEK_SEED");
    return env ? std::strtoull(env, nullptr, 10) : 20240917;
}

class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    char AnyByte() { return static_cast<char>(1 + Below(255)); }  // never zero
    char HighByte() { return static_cast<char>(0x80 + Below(128)); }

    // Bytes 01 to FF, with spaces, A1 and other high bytes more frequent than by chance.
    std::string RandomBytes(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            switch (Below(6)) {
            case 0: s += ' '; break;
            case 1: s += '\xA1'; break;
            case 2: s += HighByte(); break;
            default: s += AnyByte(); break;
            }
        }
        return s;
    }

    // A TextToHex listing of random bytes, each letter upper or lower case by chance.
    std::string Listing(int textBytes, bool mixedCase) {
        std::string text;
        for (int i = 0; i < textBytes; ++i) text += AnyByte();
        std::string s(TextToHex(Text(text)).view());
        if (mixedCase) {
            for (char& c : s) {
                if (c >= 'A' && c <= 'F' && OneIn(2)) c = static_cast<char>(c + 0x20);
            }
        }
        return s;
    }

    // Something like a listing that a user has edited: pairs in both cases, single digits,
    // long pieces, runs of spaces, line breaks, double-byte characters, full-width spaces.
    std::string Messy(int approxBytes) {
        static const char* const kTokens[] = {
            " ", "  ", "   ", "\r\n", "\t", "\xA1\xA1", "\xA1", "\x80 ", "\xB0" "a", "\xD6\xD0",
            "G", "z", "-", "00", "7a", "FF", "0", "4", "A1", "A1A1", "\xA1\xA1\xA1", "\xB0\xA1\xA1\xB0",
            // Whole and cut sequences of UTF-8 and GB18030.
            "\xE3\x80\x80", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE3\x80", "\xF0\x9F\x98", "\xC3\xA9",
            "\x94\x39\xFC\x36", "\x81\x30\x81", "\x81\x30", "\x81\x30\x81\x30"};
        std::string s;
        while (static_cast<int>(s.size()) < approxBytes) {
            switch (Below(5)) {
            case 0: s += kTokens[Below(static_cast<int>(std::size(kTokens)))]; break;
            case 1: s += HighByte(); s += AnyByte(); break;
            case 2: s += AnyByte(); break;
            default: {
                static const char kHex[] = "0123456789ABCDEFabcdef";
                s += kHex[Below(22)];
                s += kHex[Below(22)];
                s += ' ';
            }
            }
        }
        return s;
    }

private:
    std::mt19937_64 rng_;
};

// Compares every operation on every path, in every code page, with the reference; false
// after a mismatch.
bool Same(const std::string& input, const std::string& where) {
    const Text text(input);
    struct Op {
        const char* name;
        Text (*reference)(const Text&, CodePageId);
        Text (*fast)(Path, const Text&, CodePageId);
        bool perCodePage = true;  // false: the same in every code page, checked once
    };
    const Op ops[] = {
        {"TextToHex", [](const Text& t, CodePageId) { return reference::TextToHex(t); },
         [](Path p, const Text& t, CodePageId) { return TextToHexOn(p, t); }, false},
        // In the text's own buffer, where the pieces overtake the bytes not yet read.
        {"TextToHex in place", [](const Text& t, CodePageId) { return reference::TextToHex(t); },
         [](Path p, const Text& t, CodePageId) { return TextToHexOn(p, Text(t)); }, false},
        {"HexToText", reference::HexToText, HexToTextOn},
        {"RemoveSpaces", reference::RemoveSpaces, RemoveSpacesOn},
        {"RemoveSpaces in place", reference::RemoveSpaces,
         [](Path p, const Text& t, CodePageId cp) { return RemoveSpacesOn(p, Text(t), cp); }}};
    for (const CodePageInfo& cp : kCodePages)
    for (const Op& op : ops) {
        if (!op.perCodePage && cp.id != CodePageId::k936) continue;
        const Text expected = op.reference(text, cp.id);
        for (Path path : AvailablePaths()) {
            const Text got = op.fast(path, text, cp.id);
            if (got == expected) continue;
            std::size_t at = 0;
            while (at < got.size() && at < expected.size() && got.view()[at] == expected.view()[at]) ++at;
            ADD_FAILURE() << op.name << " on path " << PathName(path) << " in code page " << cp.number << ", " << where << "\n  input ("
                          << text.size() << " bytes): " << HexOf(text.view(), 200) << "\n  first difference at byte "
                          << at << "\n  expected: " << HexOf(expected.view().substr(at > 16 ? at - 16 : 0), 64)
                          << "\n  got:      " << HexOf(got.view().substr(at > 16 ? at - 16 : 0), 64);
            return false;
        }
    }
    for (const CodePageInfo& cp : kCodePages)
    for (Path path : AvailablePaths()) {
        const ListingCheck expected = reference::CheckListing(text, cp.id);
        const ListingCheck got = CheckListingOn(path, text, cp.id);
        if (got == expected) continue;
        ADD_FAILURE() << "CheckListing on path " << PathName(path) << " in code page " << cp.number << ", " << where << "\n  input ("
                      << text.size() << " bytes): " << HexOf(text.view(), 200) << "\n  expected pieces "
                      << expected.pieces << ", odd " << expected.oddPieces << ", first " << expected.firstOddPiece
                      << " at byte " << expected.firstOddByte << "\n  got      pieces " << got.pieces << ", odd "
                      << got.oddPieces << ", first " << got.firstOddPiece << " at byte " << got.firstOddByte;
        return false;
    }
    return true;
}

std::string Where(std::uint64_t seed, int round) {
    return "seed " + std::to_string(seed) + ", round " + std::to_string(round);
}

// Runs make(generator, round) for rounds 0..rounds-1, one seed per test.
template <typename Make>
void RunRounds(std::uint64_t salt, int rounds, Make make) {
    const std::uint64_t seed = BaseSeed() + salt;
    Generator gen(seed);
    for (int round = 0; round < rounds; ++round) {
        if (!Same(make(gen, round), Where(seed, round))) return;  // one report is enough
    }
}

TEST(Differential, RandomBytes) {
    RunRounds(1, 3000, [](Generator& g, int) { return g.RandomBytes(g.Below(200)); });
}

TEST(Differential, EveryShortLength) {
    // Every length up to past several SIMD blocks, so that every tail length is met.
    RunRounds(2, 400, [](Generator& g, int round) {
        switch (round % 4) {
        case 0: return g.RandomBytes(round);
        case 1: return g.Listing(round / 3, false);
        case 2: return g.Listing(round / 3, true);
        default: return g.Messy(round);
        }
    });
}

TEST(Differential, ListingsInUpperAndLowerCase) {
    RunRounds(3, 1000, [](Generator& g, int round) { return g.Listing(g.Below(300), round % 2 == 1); });
}

TEST(Differential, MessyListings) {
    RunRounds(4, 2000, [](Generator& g, int) { return g.Messy(g.Below(400)); });
}

TEST(Differential, LeadingSpacesAndLoneHighByteAtTheEnd) {
    RunRounds(5, 1000, [](Generator& g, int round) {
        std::string s(static_cast<std::size_t>(g.Below(4)), ' ');
        s += round % 2 ? g.Listing(g.Below(100), true) : g.Messy(g.Below(200));
        if (g.OneIn(2)) s += g.HighByte();
        if (g.OneIn(4)) s += "\xA1";
        return s;
    });
}

TEST(Differential, HighBytesBeforeSpacesAndIdeographicSpaces) {
    // Bytes >= 0x80 followed by a space or by A1, and A1 A1 across two characters.
    RunRounds(6, 2000, [](Generator& g, int) {
        // The ideographic spaces of every code page, and Shift-JIS's one-byte katakana (A1-DF)
        // before spaces and letters.
        static const char* const kParts[] = {"\x80 ", "\xFF ", "\xB0\xA1", "\xA1\xA1", "\xB0\xA1\xA1\xB0",
                                             "\xA1", " ", "41 ", "a", "\xA1\xA1\xA1", "\r\n", "\xA1\x40",
                                             "\x81\x40", "\x81", "\xB1 ", "\xDF" "a", "\xE0 ", "\x9F\xB1"};
        std::string s;
        const int parts = g.Below(60);
        for (int i = 0; i < parts; ++i) s += kParts[g.Below(static_cast<int>(std::size(kParts)))];
        return s;
    });
}

TEST(Differential, OneDisturbanceAtEveryOffset) {
    // A long clean listing (which the SIMD paths take block by block) with one disturbance
    // placed at every offset, so that it falls at every position of a block, and with a
    // prefix of every length, so that blocks start at every offset.
    const std::uint64_t seed = BaseSeed() + 7;
    Generator g(seed);
    const std::string base = g.Listing(200, false);
    static const char* const kDisturbances[] = {" ", "00 ", "\xB0", "\xA1\xA1", "\xD6\xD0", "a", "\r\n", "G", "\x81\x40", "\xB1",
                                                "\xE3\x80\x80", "\xF0\x9F\x98\x80", "\xE3\x80", "\x94\x39\xFC\x36", "\x81\x30"};
    int round = 0;
    for (const char* d : kDisturbances) {
        for (std::size_t at = 0; at < 200; ++at, ++round) {
            std::string s = base;
            s.insert(at, d);
            if (!Same(s, Where(seed, round) + ", disturbance " + HexOf(d) + " at " + std::to_string(at))) return;
            s = base;
            s.replace(at, std::string_view(d).size(), d);
            if (!Same(s, Where(seed, round) + ", replaced by " + HexOf(d) + " at " + std::to_string(at))) return;
        }
    }
    for (int prefix = 0; prefix < 200; ++prefix, ++round) {
        std::string s = g.RandomBytes(prefix) + base;
        if (!Same(s, Where(seed, round) + ", prefix of " + std::to_string(prefix))) return;
        if (!Same(base.substr(0, base.size() - static_cast<std::size_t>(prefix)) + "\xB0", Where(seed, round) + ", cut")) return;
    }
}

TEST(Differential, ZeroByteDecodedAtEveryPiece) {
    const std::uint64_t seed = BaseSeed() + 8;
    Generator g(seed);
    for (int piece = 0; piece < 150; ++piece) {
        std::string s = g.Listing(150, piece % 2 == 0);
        s.replace(static_cast<std::size_t>(3 * piece), 2, piece % 3 ? "00" : "\xD6\xD0");
        if (!Same(s, Where(seed, piece) + ", zero at piece " + std::to_string(piece))) return;
    }
}

TEST(Differential, LongInputs) {
    RunRounds(9, 12, [](Generator& g, int round) {
        const int n = 50000 + g.Below(100000);
        switch (round % 4) {
        case 0: return g.Listing(n / 3, false);
        case 1: return g.Listing(n / 3, true);
        case 2: return g.Messy(n);
        default: return g.RandomBytes(n);
        }
    });
}

}  // namespace
}  // namespace marvek

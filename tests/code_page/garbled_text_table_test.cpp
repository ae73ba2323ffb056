// 乱码还原 on a table of garbled texts, with the platform's own code-page tables: real
// sentences written in their code page (and in UTF-8) and read in every other one, where
// nothing is lost on the way. The first candidate is the sentence in at least nine cases of
// ten, and it is among the candidates in every case. The classic cases by value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "tests/code_page/garbled_sentences.h"
#include "window/garbled_text.h"

#ifdef _WIN32
#include "win32/code_page_win32.h"
using PlatformCodePage = marvek::CodePageWin32;
#else
#include "qt/code_page.h"
using PlatformCodePage = marvek::QtCodePage;
#endif

namespace marvek {
namespace {

// A function-local static built on first use and shared by every test and by the converters, so
// the platform's tables are made once.
const PlatformCodePage& Platform() {
    static const PlatformCodePage codePage;
    return codePage;
}

// The encode and decode pair that FindGarbleOrigins calls, through the platform tables, for each
// code page it tries.
GarbleConverters Converters() {
    return {[](CodePageId id, std::u16string_view text) { return Platform().table(id).encode(text); },
            [](CodePageId id, std::string_view bytes) { return Platform().table(id).decode(bytes); }};
}

// Every code page in kCodePages order; the tests use it both as the pages a text can be wrongly
// read in and as the candidates to search.
std::vector<CodePageId> Pages() {
    std::vector<CodePageId> pages;
    for (const CodePageInfo& info : kCodePages) pages.push_back(info.id);
    return pages;
}

// Used only in messages, so failures print readably. A surrogate pair is joined before encoding,
// e.g. D83D DE00 becomes 0x1F600 and then F0 9F 98 80. A high surrogate at the end is written as
// three bytes of its own.
std::string Utf8(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Each sentence is written twice, in its home page and in UTF-8 (65001), and each set of bytes is
// read in every other page.
TEST(GarbledTextTable, FirstCandidateIsTheSentenceInNineCasesOfTenAndAlwaysAmongTheFive) {
    const std::vector<CodePageId> pages = Pages();
    int cases = 0, first = 0, amongFive = 0;
    for (const test::Sentence& sentence : test::GarbledSentences()) {
        for (const unsigned home : {sentence.home, 65001u}) {
            const auto right = static_cast<CodePageId>(home);
            const Text bytes = Platform().encode(right, sentence.text);
            // The sentence must survive its own page before anything is counted; otherwise the
            // test stops here.
            ASSERT_EQ(Platform().decode(right, bytes), sentence.text) << Utf8(sentence.text);
            for (const CodePageId wrong : pages) {
                if (wrong == right) continue;
                // This decode is the garbled text that a reader with the wrong code page would
                // see.
                const WideText garbled = Platform().decode(wrong, bytes);
                // Only where nothing is lost: the garbled text gives the bytes again.
                if (garbled == sentence.text || Platform().encode(wrong, garbled) != bytes) continue;
                ++cases;
                // The analysis sees only the garbled text and the page list, never the bytes or
                // the pages that were used.
                const GarbleAnalysis analysis = FindGarbleOrigins(garbled, pages, Converters());
                const auto& c = analysis.candidates;
                // A case counts as first only when the list is non-empty and its top text equals
                // the sentence; found accepts any position.
                const bool isFirst = !c.empty() && c[0].text == sentence.text;
                const bool found = std::any_of(c.begin(), c.end(), [&](const GarbleCandidate& k) { return k.text == sentence.text; });
                first += isFirst;
                amongFive += found;
                // Only misses are printed: "second or later" when the sentence is ranked lower,
                // "MISSING" when it is absent.
                if (!isFirst) {
                    std::printf("%s %u read as %u: \"%s\" ranked %s\n", found ? "second or later" : "MISSING", home,
                                static_cast<unsigned>(wrong), Utf8(garbled).c_str(),
                                c.empty() ? "nothing" : ("first \"" + Utf8(c[0].text) + "\"").c_str());
                }
                EXPECT_TRUE(found) << home << " read as " << static_cast<unsigned>(wrong) << ": " << Utf8(garbled);
            }
        }
    }
    std::printf("garbled texts: %d; first candidate right: %d (%.1f %%); among the five: %d (%.1f %%)\n", cases, first,
                100.0 * first / cases, amongFive, 100.0 * amongFive / cases);
    // At least 100 qualifying cases are needed for the ratio to mean something. The 90 % test
    // stays in integers: 120 cases need 108 first places. Every case must also have the sentence
    // among the candidates.
    EXPECT_GE(cases, 100);
    EXPECT_GE(first * 10, cases * 9);
    EXPECT_EQ(amongFive, cases);
}

// The classic cases, with GBK as the platform converts it: the first candidate by value.
TEST(GarbledTextTable, ClassicCasesComeFirst) {
    // A garbled text, the sentence it came from, the page it was wrongly read in and the page it
    // was written in.
    struct Case {
        std::u16string_view garbled, original;
        CodePageId wrong, right;
    };
    const Case cases[] = {
        {u"浜哄伐鏅鸿兘", u"人工智能", CodePageId::k936, CodePageId::k65001},
        {u"ÄãºÃ£¬ÊÀ½ç£¡", u"你好，世界！", CodePageId::k1252, CodePageId::k936},
        {u"鏃ユ湰瑾炪伄銉嗐偔銈广儓", u"日本語のテキスト", CodePageId::k936, CodePageId::k65001},
        {u"ÄãºÃ", u"你好", CodePageId::k1252, CodePageId::k936},
        {u"ä½\u00A0å¥½", u"你好", CodePageId::k1252, CodePageId::k65001},
        {u"浣犲ソ", u"你好", CodePageId::k936, CodePageId::k65001},
        {u"羉砰いゅ", u"繁體中文", CodePageId::k936, CodePageId::k950},
        {u"茄惫绢", u"한국어", CodePageId::k936, CodePageId::k949},
    };
    for (const Case& c : cases) {
        const GarbleAnalysis a = FindGarbleOrigins(c.garbled, Pages(), Converters());
        ASSERT_FALSE(a.candidates.empty()) << Utf8(c.garbled);
        // Text, wrong page and right page are all checked on the top candidate, so a right text
        // reached through the wrong pair of pages still fails.
        EXPECT_EQ(a.candidates[0].text, c.original) << Utf8(c.garbled) << " gives " << Utf8(a.candidates[0].text);
        EXPECT_EQ(a.candidates[0].wrong, c.wrong) << Utf8(c.garbled);
        EXPECT_EQ(a.candidates[0].right, c.right) << Utf8(c.garbled);
    }
}

}  // namespace
}  // namespace marvek

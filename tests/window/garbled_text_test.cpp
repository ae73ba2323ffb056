// 乱码还原 without a toolkit: the ranking and the pair search over the code pages the project
// converts with its own code, the texts whose original is lost, texts that are not garbled, and
// a large text ranked by its start.
#include "window/garbled_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/code_page_table.h"

namespace marvek {
namespace {

const CodePageTable& Table(CodePageId id) {
    static const CodePageTables tables([](CodePageId) { return std::unique_ptr<CodePageTable>(); });
    return tables[id];
}

GarbleConverters Converters() {
    return {[](CodePageId id, std::u16string_view text) { return Table(id).encode(text); },
            [](CodePageId id, std::string_view bytes) { return Table(id).decode(bytes); }};
}

// The code pages the project converts itself, on every platform.
const std::vector<CodePageId> kPages = {CodePageId::k54936, CodePageId::k65001, CodePageId::k1252, CodePageId::k28591};

GarbleAnalysis Find(std::u16string_view text, std::size_t prefix = kGarblePrefixUnits) {
    return FindGarbleOrigins(text, kPages, Converters(), prefix);
}

struct Classic {
    std::u16string_view garbled, original;
    CodePageId wrong, right;
};

TEST(GarbledText, ClassicCasesComeFirst) {
    const Classic cases[] = {
        {u"浜哄伐鏅鸿兘", u"人工智能", CodePageId::k54936, CodePageId::k65001},
        {u"鏃ユ湰瑾炪伄銉嗐偔銈广儓", u"日本語のテキスト", CodePageId::k54936, CodePageId::k65001},
        {u"浣犲ソ", u"你好", CodePageId::k54936, CodePageId::k65001},
        {u"ÄãºÃ", u"你好", CodePageId::k1252, CodePageId::k54936},
        {u"ÄãºÃ£¬ÊÀ½ç£¡", u"你好，世界！", CodePageId::k1252, CodePageId::k54936},
        // 1252 gives A0 the no-break space.
        {u"ä½\u00A0å¥½", u"你好", CodePageId::k1252, CodePageId::k65001},
        // A character 1252 lacks but ISO-8859-1 has: U+0081, shown for the byte 81.
        {u"ç\u0081\u00AB", u"火", CodePageId::k1252, CodePageId::k65001},
    };
    for (const Classic& c : cases) {
        const GarbleAnalysis a = Find(c.garbled);
        ASSERT_FALSE(a.candidates.empty()) << c.garbled.size();
        EXPECT_EQ(a.candidates[0].text, c.original);
        EXPECT_EQ(a.candidates[0].wrong, c.wrong);
        EXPECT_EQ(a.candidates[0].right, c.right);
        EXPECT_EQ(a.lost, LostText::kNone);
    }
}

TEST(GarbledText, LostTextsSayWhatTheyAreInsteadOfCandidates) {
    const std::pair<std::u16string_view, LostText> cases[] = {
        {u"锟斤拷", LostText::kReplacementCharacters},
        {u"名字：锟斤拷锟斤拷", LostText::kReplacementCharacters},
        {u"烫烫烫烫烫烫", LostText::kUninitializedStack},
        {u"屯屯屯屯", LostText::kUninitializedHeap},
    };
    for (const auto& [text, lost] : cases) {
        const GarbleAnalysis a = Find(text);
        EXPECT_EQ(a.lost, lost);
        EXPECT_TRUE(a.candidates.empty());
    }
}

TEST(GarbledText, TextsThatAreNotGarbledOfferNothingMoreOrdinary) {
    for (const std::u16string_view text :
         {std::u16string_view(u"你好，世界"), std::u16string_view(u"plain ASCII, nothing else"),
          std::u16string_view(u"Marvek 把文本转成十六进制。"), std::u16string_view(u"日本語のテキスト"),
          std::u16string_view(u""), std::u16string_view(u"\uFFFD\uE000\u0001")}) {
        const GarbleAnalysis a = Find(text);
        EXPECT_EQ(a.lost, LostText::kNone);
        const Ordinariness self = OrdinarinessOf(text);
        for (const GarbleCandidate& c : a.candidates) EXPECT_TRUE(c.ordinariness > self);
        if (text == u"你好，世界" || text == u"日本語のテキスト") EXPECT_TRUE(a.candidates.empty());
    }
    EXPECT_FALSE(MayBeGarbled(u"plain ASCII"));
    EXPECT_TRUE(MayBeGarbled(u"é"));
}

TEST(GarbledText, CandidatesAreAtMostFiveDistinctTextsRankedBestFirst) {
    const GarbleAnalysis a = Find(u"ÄãºÃ£¬ÊÀ½ç£¡");
    ASSERT_LE(a.candidates.size(), kMaxGarbleCandidates);
    for (std::size_t i = 1; i < a.candidates.size(); ++i) {
        EXPECT_NE(a.candidates[i].text, a.candidates[i - 1].text);
        EXPECT_FALSE(a.candidates[i].ordinariness > a.candidates[i - 1].ordinariness);
    }
}

// A text larger than the ranked start: the cut may fall inside a character in either code
// page, and the candidate still comes out, as the start of the text.
TEST(GarbledText, ALargeTextIsRankedByItsStart) {
    std::u16string original;
    while (original.size() < 3 * kGarblePrefixUnits) original += u"人工智能的今天和明天\n";
    const WideText big = Table(CodePageId::k54936).decode(Table(CodePageId::k65001).encode(original).view());
    for (const std::size_t prefix : {std::size_t{1000}, std::size_t{1001}, std::size_t{1002}, kGarblePrefixUnits}) {
        const GarbleAnalysis a = Find(big, prefix);
        ASSERT_FALSE(a.candidates.empty()) << prefix;
        EXPECT_EQ(a.candidates[0].right, CodePageId::k65001);
        EXPECT_TRUE(a.candidates[0].text.starts_with(u"人工智能的今天和明天\n人工")) << prefix;
        EXPECT_LE(a.candidates[0].text.size(), prefix);
    }
}

}  // namespace
}  // namespace marvek

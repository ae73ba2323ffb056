// The handlers and the link session run against a fake window: what each button leaves in
// the boxes, the status bar and the linked highlight, without any toolkit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "window/byte_form_menu.h"
#include "window/garble_menu.h"
#include "window/window_description.h"
#include "window/window_logic.h"
#include "words/words.h"

namespace marvek {
namespace {

using enum Box;
using enum Button;
using Range = WindowSurface::Range;

// The code pages cut down to what the tests and the banner write: ASCII, 中 at its bytes in
// each code page, 文 (CE C4 in 936) and the banner's other characters at made-up pairs.
class SmallCodePage : public CodePage {
public:
    const CodePageTable& table(CodePageId id) const override { return tables_[id]; }

private:
    static std::unique_ptr<CodePageTable> Make(CodePageId id) {
        std::vector<std::pair<char16_t, std::string>> pairs;
        const char* zhong = id == CodePageId::k950 ? "\xA4\xA4" : id == CodePageId::k932 ? "\x92\x86" : id == CodePageId::k949 ? "\xF1\xE9" : "\xD6\xD0";
        const CodePageInfo& info = InfoOf(id);
        pairs = {{u'中', zhong}, {u'文', "\xCE\xC4"}, {u'ｱ', "\xB1"}, {u'ｲ', "\xB2"},
                 {u'\u3000', std::string(info.space.view())}};
        char trail = '\xA1';
        for (char16_t c : std::u16string_view(u"代码页本与十六进制互转")) pairs.push_back({c, std::string("\xB0") + trail++});
        return std::make_unique<PlatformTable>(
            id,
            [pairs](char16_t u, char* out) {
                if (u < 0x80) {
                    out[0] = static_cast<char>(u);
                    return 1;
                }
                for (const auto& [c, bytes] : pairs)
                    if (c == u) return static_cast<int>(bytes.copy(out, 2));  // a check drops ｱ where B1 is a lead byte
                return 0;
            },
            [pairs](std::string_view bytes, std::u16string& out) {
                for (const auto& [c, b] : pairs)
                    if (b == bytes) out += c;
            });
    }
    CodePageTables tables_{Make};
};

// The window as a user sees it: three boxes, a status bar, a caption.
class FakeWindow : public WindowSurface {
public:
    struct BoxState {
        BoxText text;
        Range selection;
        Range linked;
        std::u16string linkedTo;
    };
    std::array<BoxState, kBoxCount> boxes;
    std::u16string notice, caption;
    std::vector<std::pair<std::u16string, std::int32_t>> panes;
    std::int32_t look = 0;
    CodePageId described = CodePageId::k936;

    TextRef boxText(Box b) const override { return boxes[Index(b)].text; }
    BoxText setBoxText(Box b, BoxText text) override {
        std::swap(at(b).text, text);
        at(b).selection = {};
        at(b).linked = {};
        return text;
    }
    void appendBoxText(Box b, BoxText text) override {
        if (at(b).text.empty()) {
            at(b).text = std::move(text);
        } else {
            at(b).text.append(text);
        }
        const auto end = at(b).text.size();
        at(b).selection = {end, end};
        at(b).linked = {};
    }
    Range selection(Box b) const override { return boxes[Index(b)].selection; }
    void setLinkedRange(Box b, Range range, std::u16string_view linkedTo) override {
        at(b).linked = range;
        at(b).linkedTo = linkedTo;
    }
    void setNotice(std::u16string_view n) override { notice = n; }
    void addStatusPane(std::u16string_view text, std::int32_t width) override { panes.emplace_back(text, width); }
    void showCodePage(CodePageId id, std::u16string_view banner) override {
        if (!panes.empty()) panes[0].first = banner;
        described = id;
    }
    void setCaption(std::u16string_view c) override { caption = c; }
    std::int32_t windowWidth() const override { return 416; }
    void setLook(std::int32_t scheme) override { look = scheme; }

    // What the user sees highlighted in a box.
    std::u16string highlighted(Box b) const {
        const BoxState& s = boxes[Index(b)];
        return s.text.substr(s.linked.from, s.linked.to - s.linked.from).toUnits();
    }
    BoxState& at(Box b) { return boxes[Index(b)]; }
};

class WindowLogicTest : public ::testing::Test {
protected:
    SmallCodePage codePage;
    FakeWindow window;
    WindowLogic logic{window, codePage, CodePageId::k936};

    // What a user does, reported as a front end reports it.
    void type(Box b, std::u16string text) {
        window.at(b).text = BoxText(std::move(text));
        logic.boxEdited(b);
    }
    void select(Box b, std::int64_t from, std::int64_t to) {
        window.at(b).selection = {from, to};
        logic.selectionChanged(b);
    }
    // Through the description, as the front end binds the buttons.
    void click(Button b) {
        for (const ControlEntry& c : MainWindowDescription().controls)
            if (c.PushButton() && c.PushButton()->button == b) (logic.*c.PushButton()->onClick)();
    }
    std::u16string text(Box b) const { return window.boxes[Index(b)].text.toUnits(); }
    // The links, with the maps a conversion put off made, as a selection makes them.
    const ConversionLinks& links() {
        logic.linkSession().makePendingMaps();
        return logic.linkSession().links();
    }
    bool compact(Box b) const { return window.boxes[Index(b)].text.isCompact(); }
};

TEST_F(WindowLogicTest, CreatedSetsCaptionLookAndBanner) {
    (logic.*MainWindowDescription().window.onCreated)();
    EXPECT_EQ(window.caption, u"Marvek");
    EXPECT_EQ(window.look, 3);
    ASSERT_EQ(window.panes.size(), 1u);
    EXPECT_EQ(window.panes[0].first, u"Marvek - 代码页 936 (GBK) 文本与十六进制互转");
    EXPECT_EQ(window.panes[0].second, 416);
}

TEST_F(WindowLogicTest, ButtonsConvertBoxToBox) {
    struct Case {
        std::u16string source, listing, decoded, stripped;
    };
    const Case cases[] = {
        {u"AB", u"41 42 ", u"AB", u"4142"},
        {u"", u"", u"", u""},
        {u"中文", u"D6 D0 CE C4 ", u"中文", u"D6D0CEC4"},
        {u"A\r\n中", u"41 0D 0A D6 D0 ", u"A\r\n中", u"410D0AD6D0"},
        {u"x\U0001F600y", u"78 3F 79 ", u"x?y", u"783F79"},  // not in the code page: one 3F
        {std::u16string(u"AB\0CD", 5), u"41 42 ", u"AB", u"4142"},  // a NUL ends the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listing.begin(), c.listing.end()));
        type(编辑框1, c.source);
        type(编辑框2, u"old");
        click(按钮1);
        EXPECT_EQ(text(编辑框2), c.listing);
        EXPECT_TRUE(compact(编辑框2));  // the listing's own bytes
        EXPECT_EQ(window.boxes[Index(编辑框2)].selection, (Range{std::int64_t(c.listing.size()), std::int64_t(c.listing.size())}));
        click(按钮2);
        EXPECT_EQ(text(编辑框3), c.decoded);
        EXPECT_EQ(text(编辑框2), c.listing);
        for (Button strip : {按钮3, 按钮4}) {
            type(编辑框2, c.listing);
            ASSERT_TRUE(compact(编辑框2));
            click(strip);
            EXPECT_EQ(text(编辑框2), c.stripped);
            EXPECT_TRUE(compact(编辑框2));
            EXPECT_EQ(text(编辑框3), c.decoded);
        }
        EXPECT_EQ(text(编辑框1), c.source);
    }
}

// A code page chosen for the run: the next conversions use it, the boxes keep their texts,
// the links and the notice end, and the banner names it.
TEST_F(WindowLogicTest, ChosenCodePageConvertsFromThenOn) {
    logic.OnCreated();
    type(编辑框1, u"中\U0001F600");
    click(按钮1);
    EXPECT_EQ(text(编辑框2), u"D6 D0 3F ");
    EXPECT_NE(window.notice, u"");
    ASSERT_TRUE(links().listingLinked());

    logic.setCodePage(CodePageId::k950);
    EXPECT_EQ(logic.codePage(), CodePageId::k950);
    EXPECT_EQ(text(编辑框1), u"中\U0001F600");
    EXPECT_EQ(text(编辑框2), u"D6 D0 3F ");
    EXPECT_EQ(window.notice, u"");
    EXPECT_FALSE(links().listingLinked());
    EXPECT_EQ(window.panes.at(0).first, u"Marvek - 代码页 950 (Big5) 文本与十六进制互转");
    EXPECT_EQ(window.described, CodePageId::k950);
    EXPECT_EQ(window.caption, u"Marvek");

    click(按钮1);
    EXPECT_EQ(text(编辑框2), u"A4 A4 3F ");
    EXPECT_EQ(window.notice, u"1 个字符不在代码页 950 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符");
    click(按钮2);
    EXPECT_EQ(text(编辑框3), u"中?");

    const std::pair<CodePageId, std::u16string> others[] = {
        {CodePageId::k932, u"92 86 3F "}, {CodePageId::k949, u"F1 E9 3F "}, {CodePageId::k936, u"D6 D0 3F "}};
    for (const auto& [id, listing] : others) {
        logic.setCodePage(id);
        click(按钮1);
        EXPECT_EQ(text(编辑框2), listing);
    }
    EXPECT_EQ(window.panes.at(0).first, u"Marvek - 代码页 936 (GBK) 文本与十六进制互转");
}

// Shift-JIS's one-byte katakana: 去空格 removes the space after one, which the high-bit rule
// would keep as the katakana's second byte.
// A listing of ASCII kept as bytes gives the same text and the same listing without spaces
// as the same characters kept as UTF-16, which go through the code page, in every code page.
TEST_F(WindowLogicTest, CompactListingsConvertAsWideOnesDo) {
    const std::u16string listings[] = {
        u"41 42 0D 0A D6 D0 ", u" 4g 41  8 \t0a\r\nA1A1 7", std::u16string(u"41 42\0 43 ", 10), u"5C 7E 81 40 A4 ",
    };
    for (CodePageId id : {CodePageId::k936, CodePageId::k950, CodePageId::k932, CodePageId::k949}) {
        logic.setCodePage(id);
        for (const std::u16string& listing : listings) {
            SCOPED_TRACE(InfoOf(id).number);
            window.at(编辑框2).text = BoxText::Wide(listing);
            logic.boxEdited(编辑框2);
            click(按钮2);
            const std::u16string decoded = text(编辑框3);
            click(按钮3);
            const std::u16string stripped = text(编辑框2);

            type(编辑框2, listing);
            ASSERT_TRUE(compact(编辑框2));
            click(按钮2);
            EXPECT_EQ(text(编辑框3), decoded);
            click(按钮4);
            EXPECT_EQ(text(编辑框2), stripped);
        }
    }
}

TEST_F(WindowLogicTest, RemovingSpacesStepsByTheCodePagesCharacters) {
    logic.setCodePage(CodePageId::k932);
    type(编辑框2, u"ｱ ｲ");
    click(按钮3);
    EXPECT_EQ(text(编辑框2), u"ｱｲ");
    type(编辑框2, u"ｱ ｲ\u3000");
    click(按钮4);
    EXPECT_EQ(text(编辑框2), u"ｱｲ");
}

TEST_F(WindowLogicTest, NoticesSayWhatTheCodePageAndTheListingLacked) {
    type(编辑框1, u"a\U0001F600b\u00BD");
    click(按钮1);
    EXPECT_EQ(window.notice, u"2 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符");
    // Any edit ends the notice; the banner shows again.
    type(编辑框3, u"x");
    EXPECT_EQ(window.notice, u"");

    type(编辑框2, u"41 4 G0 42");
    click(按钮2);
    EXPECT_EQ(window.notice, u"2 个片段不是两位十六进制数；第一个：“4”，第 4 个字符");
    // A byte the code page cannot show, found whether or not the listing has odd pieces.
    type(编辑框2, u"41 D6 ");
    click(按钮2);
    EXPECT_EQ(window.notice, u"1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：D6，第 2 个字符");
    // A conversion that finds nothing leaves no notice; question marks typed are no
    // characters the code page lacked, the ones written for a character are.
    for (const auto& [typed, notice] : {std::pair<std::u16string, std::u16string>{u"AB", u""},
                                        {u"?a?", u""},
                                        {u"??\U0001F600?", u"1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 3 个字符"}}) {
        type(编辑框1, typed);
        click(按钮1);
        EXPECT_EQ(window.notice, notice);
        click(按钮2);
        EXPECT_EQ(window.notice, u"");
    }
}

TEST_F(WindowLogicTest, SelectionHighlightsWhatBelongsToItInTheOtherBoxes) {
    type(编辑框1, u"A中文");
    click(按钮1);
    click(按钮2);
    ASSERT_EQ(text(编辑框2), u"41 D6 D0 CE C4 ");
    struct Case {
        Box from;
        std::int64_t start, end;
        std::u16string in1, in2, in3, name;
    };
    const Case cases[] = {
        {编辑框1, 1, 2, u"", u"D6 D0", u"中", u"源文本"},
        {编辑框2, 4, 5, u"中", u"", u"中", u"十六进制"},
        {编辑框3, 0, 3, u"A中文", u"41 D6 D0 CE C4", u"", u"解码文本"},
    };
    for (const Case& c : cases) {
        select(c.from, c.start, c.end);
        EXPECT_EQ(window.highlighted(编辑框1), c.in1);
        EXPECT_EQ(window.highlighted(编辑框2), c.in2);
        EXPECT_EQ(window.highlighted(编辑框3), c.in3);
        for (Box b : kBoxes)
            EXPECT_EQ(window.boxes[Index(b)].linkedTo, window.boxes[Index(b)].linked.empty() ? u"" : c.name);
    }
    // A caret set in another box keeps the highlight; in the selection's own box it clears it.
    select(编辑框2, 0, 0);
    EXPECT_EQ(window.highlighted(编辑框1), u"A中文");
    select(编辑框3, 1, 1);
    for (Box b : kBoxes) EXPECT_EQ(window.highlighted(b), u"");
}

TEST_F(WindowLogicTest, AUserEditEndsTheLinksOfItsBoxTheHandlersWritesDoNot) {
    type(编辑框1, u"中文");
    click(按钮1);
    click(按钮2);
    EXPECT_TRUE(links().listingLinked());
    EXPECT_TRUE(links().decodedLinked());
    select(编辑框1, 0, 1);
    EXPECT_EQ(window.highlighted(编辑框3), u"中");
    // The user's edit of the listing ends both links and the highlight.
    type(编辑框2, text(编辑框2) + u"41");
    EXPECT_FALSE(links().listingLinked());
    EXPECT_FALSE(links().decodedLinked());
    for (Box b : kBoxes) EXPECT_EQ(window.highlighted(b), u"");
    select(编辑框1, 0, 1);
    EXPECT_EQ(window.highlighted(编辑框2), u"");
    // Decoding it links it to 编辑框3 again, not to 编辑框1.
    click(按钮2);
    EXPECT_FALSE(links().listingLinked());
    EXPECT_TRUE(links().decodedLinked());
    select(编辑框3, 2, 3);
    EXPECT_EQ(window.highlighted(编辑框2), u"41");
    // 去空格 rewrites the listing: no link is left to it.
    click(按钮4);
    EXPECT_FALSE(links().decodedLinked());
}

}  // namespace
}  // namespace marvek

namespace marvek {
namespace {

// 乱码还原 through the logic: the candidates of 编辑框1's text (its selection, if there is one),
// and a candidate shown as 按钮1 in `wrong` and 按钮2 in `right` would show it.
TEST_F(WindowLogicTest, AGarbleCandidateShowsTheWholeStory) {
    logic.OnCreated();
    type(编辑框1, u"abc");
    EXPECT_FALSE(logic.mayBeGarbled());
    type(编辑框1, u"xä½\u00A0å¥½y");
    ASSERT_TRUE(logic.mayBeGarbled());
    GarbleAnalysis analysis = logic.findGarbleOrigins();
    ASSERT_FALSE(analysis.candidates.empty());
    EXPECT_EQ(analysis.candidates[0].text, u"x你好y");
    EXPECT_EQ(analysis.candidates[0].wrong, CodePageId::k1252);
    EXPECT_EQ(analysis.candidates[0].right, CodePageId::k65001);

    logic.showGarbleRepair(CodePageId::k1252, CodePageId::k65001);
    EXPECT_EQ(text(编辑框1), u"xä½\u00A0å¥½y");
    EXPECT_EQ(text(编辑框2), u"78 E4 BD A0 E5 A5 BD 79 ");
    EXPECT_EQ(text(编辑框3), u"x你好y");
    EXPECT_EQ(logic.codePage(), CodePageId::k65001);
    EXPECT_EQ(window.described, CodePageId::k65001);
    EXPECT_NE(window.notice.find(u"65001 (UTF-8)"), std::u16string::npos);
    EXPECT_NE(window.notice.find(u"1252 (西欧)"), std::u16string::npos);
    // The linked highlight as after 按钮2.
    select(编辑框3, 1, 2);
    EXPECT_EQ(window.highlighted(编辑框2), u"E4 BD A0");

    // The selection alone.
    select(编辑框1, 1, 7);
    analysis = logic.findGarbleOrigins();
    ASSERT_FALSE(analysis.candidates.empty());
    EXPECT_EQ(analysis.candidates[0].text, u"你好");
    logic.showGarbleRepair(CodePageId::k1252, CodePageId::k65001);
    EXPECT_EQ(text(编辑框2), u"E4 BD A0 E5 A5 BD ");
    EXPECT_EQ(text(编辑框3), u"你好");
}

// 1252 and 28591: one byte a character, the links byte for character, "?" for what they lack.
TEST_F(WindowLogicTest, SingleByteCodePagesLinkByteForCharacter) {
    const std::pair<CodePageId, std::u16string> cases[] = {{CodePageId::k1252, u"61 E9 80 3F 62 "},
                                                           {CodePageId::k28591, u"61 E9 3F 3F 62 "}};
    for (const auto& [id, listing] : cases) {
        logic.setCodePage(id);
        type(编辑框1, u"aé€中b");
        click(按钮1);
        EXPECT_EQ(text(编辑框2), listing);
        EXPECT_NE(window.notice, u"");
        click(按钮2);
        EXPECT_EQ(text(编辑框3), id == CodePageId::k1252 ? u"aé€?b" : u"aé??b");
        select(编辑框1, 2, 3);
        EXPECT_EQ(window.highlighted(编辑框2), listing.substr(6, 2));
        select(编辑框2, 12, 14);
        EXPECT_EQ(window.highlighted(编辑框3), u"b");
    }
}

// 乱码还原's and the byte forms' words come from the catalog in the user's language, each
// notice one message with its numbers and code pages put where that language puts them.
TEST_F(WindowLogicTest, GarbleAndByteFormWordsSpeakTheUsersLanguage) {
    struct Case {
        Language language;
        std::u16string_view candidate, restoredStart, badHex, pasteBytes;
    };
    const Case cases[] = {
        {Language::SimplifiedChinese, u"65001 → 1252：x你好y", u"乱码还原：这段文本原以代码页 65001 (UTF-8) 写出，却按代码页 1252 (西欧) 读出",
         u"剪贴板上的文本读作十六进制时，第 2 行第 5 个字符读不通，十六进制框未改变。", u"粘贴字节(&B)"},
        {Language::TraditionalChinese, u"65001 → 1252：x你好y", u"亂碼還原：這段文字原以字碼頁 65001 (UTF-8) 寫出，卻按字碼頁 1252 (西歐) 讀取",
         u"剪貼簿上的文字當作十六進位讀取時，第 2 行第 5 個字元無法讀取，十六進位方塊未變更。", u"貼上位元組(&B)"},
        {Language::Japanese, u"65001 → 1252: x你好y",
         u"文字化けを復元: このテキストはコード ページ 65001 (UTF-8) で書き込まれ、コード ページ 1252 (西ヨーロッパ) で読み取られていました。",
         u"クリップボードのテキストを 16 進数として読み取れません (2 行 5 文字目)。16 進数のボックスは変更されていません。",
         u"バイトを貼り付け(&B)"},
        {Language::Korean, u"65001 → 1252: x你好y",
         u"깨진 문자 복원: 이 텍스트는 코드 페이지 65001 (UTF-8)에서 쓰였지만 코드 페이지 1252 (서유럽)에서 읽혔습니다.",
         u"클립보드의 텍스트를 16진수로 읽을 수 없습니다(2줄 5번째 문자). 16진수 상자는 바뀌지 않았습니다.", u"바이트 붙여넣기(&B)"},
        {Language::English, u"65001 → 1252: x你好y",
         u"Garbled text repaired: it was written in code page 65001 (UTF-8) and read in code page 1252 (Western European).",
         u"The text on the Clipboard does not read as hex at line 2, character 5; the hex box is unchanged.", u"Paste &Bytes"},
    };
    logic.OnCreated();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        SetCurrentLanguage(c.language);
        EXPECT_EQ(GarbleCandidateLine({CodePageId::k1252, CodePageId::k65001, u"x你好y", {}}), c.candidate);
        type(编辑框1, u"xä½\u00A0å¥½y");
        logic.showGarbleRepair(CodePageId::k1252, CodePageId::k65001);
        EXPECT_EQ(window.notice.substr(0, c.restoredStart.size()), c.restoredStart);
        ByteReading bad;
        bad.problem = ReadProblem::kBadHex;
        bad.line = 2;
        bad.column = 5;
        EXPECT_EQ(ReadNotice(bad, 10), c.badHex);
        const BoxCommands commands = ByteFormCommands(logic);
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[1].label, c.pasteBytes);
    }
    SetCurrentLanguage(Language::SimplifiedChinese);
}

}  // namespace
}  // namespace marvek

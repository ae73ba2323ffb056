/*
 * Builds the 乱码还原 submenu from a garble analysis: GarbleCandidateLine turns one candidate into a
 * menu line, GarbleLines turns a whole analysis into lines, and GarbleMenu wires both to a
 * WindowLogic. Each time the menu opens, make runs a fresh analysis and keeps its candidates, so
 * that choose can look up the chosen index among them.
 */
#include "window/garble_menu.h"

#include <memory>
#include <vector>

#include "window/code_page.h"
#include "window/window_logic.h"
#include "words/words.h"

namespace marvek {
namespace {
// Characters of a candidate's text a line shows.
constexpr std::size_t kLineCharacters = 16;
}  // namespace

// Copies at most 16 characters of the candidate's text, changes what a menu line cannot hold, and
// fills the Msg::garble_candidate pattern with the right code page, the wrong one and that start.
std::u16string GarbleCandidateLine(const GarbleCandidate& candidate) {
    std::u16string start;
    std::size_t shown = 0, i = 0;
    const std::u16string& text = candidate.text;
    for (; i < text.size() && shown < kLineCharacters; ++i) {
        const char16_t u = text[i];
        // A line break or tab would break the menu's line; "&" would mark an access key.
        if (u == u'\r' || u == u'\n' || u == u'\t') {
            // A run of breaks becomes one space, so "a\r\nb" shows as "a b".
            if (start.empty() || start.back() != u' ') start += u' ';
        } else if (u == u'&') {
            start += u"&&";
        } else {
            start += u;
        }
        // A high surrogate is not counted, so a pair counts as one character and its low half is
        // still copied after the sixteenth.
        if (!(u >= 0xD800 && u <= 0xDBFF)) ++shown;
    }
    // Added only when units are left over.
    if (i < text.size()) start += u'…';
    return Format(Msg::garble_candidate, {Utf8ToUtf16(std::to_string(static_cast<unsigned>(candidate.right))),
                                          Utf8ToUtf16(std::to_string(static_cast<unsigned>(candidate.wrong))), start});
}

ChoiceMenu::Lines GarbleLines(const GarbleAnalysis& analysis) {
    ChoiceMenu::Lines lines;
    switch (analysis.lost) {
    case LostText::kReplacementCharacters: lines.items = {std::u16string(Word(Msg::garble_replacement_characters))}; break;
    case LostText::kUninitializedStack: lines.items = {std::u16string(Word(Msg::garble_uninitialized_stack))}; break;
    case LostText::kUninitializedHeap: lines.items = {std::u16string(Word(Msg::garble_uninitialized_heap))}; break;
    case LostText::kNone:
        for (const GarbleCandidate& c : analysis.candidates) lines.items.push_back(GarbleCandidateLine(c));
        break;
    }
    // The three lost-text lines only tell: FindGarbleOrigins returns before it adds any candidate
    // when text is lost.
    lines.choosable = !analysis.candidates.empty();
    if (lines.items.empty()) lines.items = {std::u16string(Word(Msg::garble_none_found))};
    return lines;
}

ChoiceMenu GarbleMenu(WindowLogic& logic) {
    ChoiceMenu menu;
    menu.title = Word(Msg::menu_mojibake_repair);
    // The candidates of the menu last opened, which a choice refers to.
    auto shown = std::make_shared<std::vector<GarbleCandidate>>();
    // logic is held by reference and must outlive the menu.
    menu.enabled = [&logic] { return logic.mayBeGarbled(); };
    menu.make = [&logic, shown] {
        GarbleAnalysis analysis = logic.findGarbleOrigins();
        ChoiceMenu::Lines lines = GarbleLines(analysis);
        *shown = std::move(analysis.candidates);
        return lines;
    };
    menu.choose = [&logic, shown](std::size_t i) {
        // An index past the candidates, such as the "none found" line, does nothing.
        if (i < shown->size()) logic.showGarbleRepair((*shown)[i].wrong, (*shown)[i].right);
    };
    return menu;
}

}  // namespace marvek

#include "editing/edit_menu.h"

#include <cctype>
#include <vector>

namespace marvek {

namespace {

std::vector<std::string> Fields(std::string_view locale) {
    std::vector<std::string> out(1);
    for (const char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

bool IsPlainC(std::string_view locale) {
    const std::string language = Fields(locale).front();
    return language.empty() || language == "c" || language == "posix";
}

struct Labels {
    EditAction action;
    std::u16string_view english, simplified, traditional;
};

// The access keys are those of the Windows edit control; Chinese menus put them in
// parentheses after the word. Traditional uses the words of Taiwan's Windows, which Hong Kong
// and Macau have as well.
constexpr Labels kLabels[] = {
    {EditAction::Undo, u"&Undo", u"撤销(&U)", u"復原(&U)"},
    {EditAction::Redo, u"&Redo", u"重做(&R)", u"重做(&R)"},
    {EditAction::Cut, u"Cu&t", u"剪切(&T)", u"剪下(&T)"},
    {EditAction::Copy, u"&Copy", u"复制(&C)", u"複製(&C)"},
    {EditAction::Paste, u"&Paste", u"粘贴(&P)", u"貼上(&P)"},
    {EditAction::Delete, u"&Delete", u"删除(&D)", u"刪除(&D)"},
    {EditAction::SelectAll, u"Select &All", u"全选(&A)", u"全選(&A)"},
};

}  // namespace

MenuLanguage MenuLanguageOf(std::string_view locale) {
    const std::vector<std::string> f = Fields(locale);
    if (f.front() != "zh") return MenuLanguage::English;
    // Fields after the language: script and region in either order (zh_Hant_TW, zh-TW),
    // then the code set or a modifier, which say nothing of the script.
    for (std::size_t i = 1; i < f.size(); ++i) {
        if (f[i] == "hans") return MenuLanguage::SimplifiedChinese;
        if (f[i] == "hant" || f[i] == "tw" || f[i] == "hk" || f[i] == "mo") return MenuLanguage::TraditionalChinese;
    }
    return MenuLanguage::SimplifiedChinese;
}

std::string MessagesLocale(const std::function<const char*(const char*)>& getenv) {
    auto get = [&](const char* name) -> std::string {
        const char* v = getenv(name);
        return v ? v : "";
    };
    std::string locale = get("LC_ALL");
    if (locale.empty()) locale = get("LC_MESSAGES");
    if (locale.empty()) locale = get("LANG");
    if (IsPlainC(locale)) return locale;
    const std::string languages = get("LANGUAGE");
    const std::string first = languages.substr(0, languages.find(':'));
    return first.empty() ? locale : first;
}

std::u16string_view EditMenuLabel(EditAction action, MenuLanguage language) {
    for (const Labels& l : kLabels) {
        if (l.action != action) continue;
        switch (language) {
        case MenuLanguage::SimplifiedChinese: return l.simplified;
        case MenuLanguage::TraditionalChinese: return l.traditional;
        case MenuLanguage::English: return l.english;
        }
    }
    return {};
}

std::u16string EditMenuText(EditAction action, MenuLanguage language, EditPlatform platform) {
    std::u16string text(EditMenuLabel(action, language));
    // Delete shows no key, as in the platforms' own menus: the key deletes a character as well.
    const std::u16string keys = action == EditAction::Delete ? std::u16string() : ChordText(ShortcutOf(action, platform));
    if (!text.empty() && !keys.empty()) text += u'\t' + keys;
    return text;
}

}  // namespace marvek

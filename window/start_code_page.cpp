#include "window/start_code_page.h"

#include <cctype>

namespace marvek {
namespace {

// Lower case, without the dashes and underscores that people write in code set names
// differently: "Shift_JIS", "shift-jis" and "SHIFTJIS" are one name.
std::string Folded(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Named {
    std::string_view name;
    CodePageId id;
};

constexpr Named kCodeSets[] = {
    {"gbk", CodePageId::k936},      {"gb2312", CodePageId::k936}, {"cp936", CodePageId::k936},
    {"big5", CodePageId::k950},     {"shiftjis", CodePageId::k932}, {"sjis", CodePageId::k932},
    {"cp932", CodePageId::k932},    {"euckr", CodePageId::k949},  {"cp949", CodePageId::k949},
    {"gb18030", CodePageId::k54936},
};

// Chinese by territory as Windows' locales take their ANSI code page; Japanese and Korean have one each.
constexpr Named kChineseTerritories[] = {
    {"cn", CodePageId::k936}, {"sg", CodePageId::k936}, {"tw", CodePageId::k950},
    {"hk", CodePageId::k950}, {"mo", CodePageId::k950},
};

}  // namespace

CodePageId CodePageOfAnsi(unsigned number) {
    // 54936 is never an ANSI code page; 65001 is, where Windows is set to use UTF-8 for
    // programs that are not Unicode.
    if (number == 65001) return CodePageId::k65001;
    for (const CodePageInfo& info : kCodePages)
        if (info.number == number && !info.ownConverter()) return info.id;
    return CodePageId::k936;
}

CodePageId CodePageOfLocale(std::string_view locale) {
    const std::string_view base = locale.substr(0, locale.find('@'));
    const std::size_t dot = base.find('.');
    const std::string_view name = base.substr(0, dot);
    const std::string codeSet = dot == std::string_view::npos ? std::string() : Folded(base.substr(dot + 1));
    for (const Named& n : kCodeSets)
        if (codeSet == n.name) return n.id;

    const std::size_t underscore = name.find('_');
    const std::string language = Folded(name.substr(0, underscore));
    const std::string territory = underscore == std::string_view::npos ? std::string() : Folded(name.substr(underscore + 1));
    if (language == "ja") return CodePageId::k932;
    if (language == "ko") return CodePageId::k949;
    if (language == "zh")
        for (const Named& n : kChineseTerritories)
            if (territory == n.name) return n.id;
    return CodePageId::k936;
}

std::string CtypeLocale(const std::function<const char*(const char*)>& getenv) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace marvek

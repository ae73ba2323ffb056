/*
 * Maps locale names, the gettext environment and Windows language ids onto the catalog's five
 * languages, and holds the process-wide current language. Fields splits a name into lower-cased
 * fields, and NamesNoLanguage and CatalogLanguageOf read them. LanguageOfLocale and
 * MessagesLanguage build on both, falling back to Simplified Chinese for C, POSIX or an empty name
 * and to English for a language the catalog lacks. The current language is a relaxed atomic: any
 * thread reads a whole value, but no ordering with other memory is implied.
 */
#include "words/language.h"

#include <atomic>
#include <string>
#include <vector>

namespace marvek {
namespace {

// The fields of a locale name, lower case: language, then territory, script, code set or
// modifier in whatever order the name has them.
std::vector<std::string> Fields(std::string_view locale) {
    // Starts with one empty field so out.back() is valid before any separator and front() exists
    // even for an empty name; "zh_TW.UTF-8" gives {"zh", "tw", "utf", "8"}, and two separators in
    // a row give an empty field.
    std::vector<std::string> out(1);
    for (const char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            out.emplace_back();
        } else {
            // Lower-cases ASCII A to Z only, whatever the C library's locale; other bytes pass
            // unchanged.
            out.back() += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return out;
}

bool NamesNoLanguage(std::string_view locale) {
    const std::string language = Fields(locale).front();
    // "C.UTF-8" has the first field "c", so it too names no language.
    return language.empty() || language == "c" || language == "posix";
}

std::atomic<Language> g_current{Language::SimplifiedChinese};

}  // namespace

std::optional<Language> CatalogLanguageOf(std::string_view locale) {
    const std::vector<std::string> f = Fields(locale);
    if (f.front() == "ja") return Language::Japanese;
    if (f.front() == "ko") return Language::Korean;
    if (f.front() == "en") return Language::English;
    if (f.front() != "zh") return std::nullopt;
    // The code set or a modifier says nothing of the script.
    for (std::size_t i = 1; i < f.size(); ++i) {
        // The first field that settles the script wins: "zh-Hans-TW" is Simplified, because "hans"
        // comes before "tw"; "cn", "utf" or "8" match nothing and are passed over.
        if (f[i] == "hans") return Language::SimplifiedChinese;
        if (f[i] == "hant" || f[i] == "tw" || f[i] == "hk" || f[i] == "mo") return Language::TraditionalChinese;
    }
    // Chinese with no script or Traditional region, as "zh" or "zh_CN.GB2312", is Simplified.
    return Language::SimplifiedChinese;
}

Language LanguageOfLocale(std::string_view locale) {
    // Checked first because CatalogLanguageOf gives nothing for these, which value_or would turn
    // into English.
    if (NamesNoLanguage(locale)) return Language::SimplifiedChinese;
    return CatalogLanguageOf(locale).value_or(Language::English);
}

Language MessagesLanguage(const std::function<const char*(const char*)>& getenv) {
    auto get = [&](const char* name) -> std::string_view {
        const char* v = getenv(name);
        return v ? v : "";
    };
    std::string_view locale = get("LC_ALL");
    if (locale.empty()) locale = get("LC_MESSAGES");
    if (locale.empty()) locale = get("LANG");
    // Also taken when all three are unset, so LANGUAGE counts only under a real locale.
    if (NamesNoLanguage(locale)) return Language::SimplifiedChinese;
    std::string_view languages = get("LANGUAGE");
    while (!languages.empty()) {
        const std::size_t colon = languages.find(':');
        const std::string_view entry = languages.substr(0, colon);
        // Entries are colon-separated; empty ones and languages the catalog lacks are skipped, so
        // "fr::ja" gives Japanese.
        if (!entry.empty() && !NamesNoLanguage(entry))
            if (const std::optional<Language> l = CatalogLanguageOf(entry)) return *l;
        // With no colon left, the entry just read was the last one.
        languages = colon == std::string_view::npos ? std::string_view() : languages.substr(colon + 1);
    }
    return LanguageOfLocale(locale);
}

Language LanguageOfWindowsLangId(std::uint16_t langId) {
    // The primary language in the low ten bits, the sublanguage above (winnt.h's PRIMARYLANGID
    // and SUBLANGID); the numbers are Windows' own.
    const unsigned primary = langId & 0x3FFu, sub = langId >> 10;
    // For example 0x0404 has primary 0x04 and sub 0x01, so Traditional; 0x0804 has sub 0x02, so
    // Simplified; 0x7C04 has sub 0x1F, so Traditional.
    constexpr unsigned kChinese = 0x04, kJapanese = 0x11, kKorean = 0x12;
    constexpr unsigned kTaiwan = 0x01, kHongKong = 0x03, kMacau = 0x05, kTraditionalNeutral = 0x1F;
    switch (primary) {
    case kChinese:
        return sub == kTaiwan || sub == kHongKong || sub == kMacau || sub == kTraditionalNeutral
                   ? Language::TraditionalChinese
                   : Language::SimplifiedChinese;
    case kJapanese: return Language::Japanese;
    case kKorean: return Language::Korean;
    default: return Language::English;
    }
}

Language CurrentLanguage() { return g_current.load(std::memory_order_relaxed); }

void SetCurrentLanguage(Language language) { g_current.store(language, std::memory_order_relaxed); }

}  // namespace marvek

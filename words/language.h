// The language Marvek speaks to its user: one of the five its catalog (po/) holds, chosen from
// the messages locale on Linux and the user's UI language on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace marvek {

// In the order of the catalog's columns; Simplified Chinese is the source language.
enum class Language : std::uint8_t { SimplifiedChinese, TraditionalChinese, Japanese, Korean, English };
inline constexpr std::size_t kLanguageCount = 5;

// The language of a locale name as Linux ("zh_TW.UTF-8", "ja_JP", "zh_CN.GB2312@euro") or
// Windows ("zh-TW", "zh-Hant-HK", "ko-KR") writes it, when it is one of the five: Chinese with
// the Traditional script, or of Taiwan, Hong Kong or Macau, is Traditional, any other Chinese
// Simplified. Nothing for a language the catalog lacks and for C and POSIX, which name none.
std::optional<Language> CatalogLanguageOf(std::string_view locale);

// The language for a locale name: the C and POSIX locales (and no name at all) give Simplified
// Chinese, the language of the window's own words; a language the catalog lacks gives English.
Language LanguageOfLocale(std::string_view locale);

// The language of the user's messages on Linux, from the environment as gettext reads it: the
// first entry of LANGUAGE that the catalog has, else the locale of LC_ALL, LC_MESSAGES or LANG,
// the first that is set and not empty. In the C locale LANGUAGE is passed over, as gettext
// does. `getenv` reads one variable, null when unset.
Language MessagesLanguage(const std::function<const char*(const char*)>& getenv);

// The language of a Windows language id as GetUserDefaultUILanguage gives it, mapped as a
// locale name is: Chinese of Taiwan, Hong Kong or Macau, or zh-Hant, is Traditional, other
// Chinese Simplified; Japanese, Korean; any other language English.
Language LanguageOfWindowsLangId(std::uint16_t langId);

// The language every word of the shared layers is given in: Simplified Chinese until a front
// end sets the user's at start-up.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

}  // namespace marvek

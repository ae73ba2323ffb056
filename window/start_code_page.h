// Which of the code pages a run starts in: the system's ANSI code page where it is one of those
// offered, else 936. Windows names it by number; Linux by its locale, read as Windows would map
// it, so that one locale gives the same code page on both builds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/code_pages.h"

namespace marvek {

// GetACP()'s answer: 932, 936, 949, 950 and 65001 (UTF-8) are themselves, anything else 936.
CodePageId CodePageOfAnsi(unsigned number);

// A locale as Linux writes it, language[_territory][.codeset][@modifier]: its code set when
// that is one of the code pages (GBK, GB2312, CP936; BIG5; SHIFT_JIS, SJIS, CP932; EUC-KR,
// CP949; GB18030, in any case, with or without dashes and underscores), else its language and
// territory (zh_CN, zh_SG; zh_TW, zh_HK, zh_MO; ja; ko), else 936. A UTF-8 code set says
// nothing about the code page a user's data is in, so it goes by language and territory too.
CodePageId CodePageOfLocale(std::string_view locale);

// The locale that governs character sets, from the environment as the C library reads it:
// LC_ALL, then LC_CTYPE, then LANG, an empty variable counting as unset. `getenv` reads one
// variable, null when unset.
std::string CtypeLocale(const std::function<const char*(const char*)>& getenv);

}  // namespace marvek

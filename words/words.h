// Every word Marvek adds to the window, in the five languages of its catalog. The catalog is
// po/*.po, in gettext's format for translators' tools; the build turns it into the table
// behind this header (words/tools/make_catalog.cmake), the same for both front ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "words/language.h"

namespace marvek {

// One for each entry of the catalog, named after its id: "menu.code_page" is menu_code_page.
enum class Msg : std::uint16_t {
#define MARVEK_MESSAGE(name, id, source, ...) name,
#include "words/messages.inc"
#undef MARVEK_MESSAGE
};

// The message's text in the language, placeholders (%1 to %9) as they stand.
std::u16string_view Word(Msg msg, Language language = CurrentLanguage());

// The message with %1, %2, ... replaced by the arguments in that order, each once wherever
// the language puts it. A placeholder without an argument stays as it is.
std::u16string Format(Msg msg, std::initializer_list<std::u16string_view> args, Language language = CurrentLanguage());
std::u16string Format(std::u16string_view text, std::initializer_list<std::u16string_view> args);

// The message whose Simplified Chinese text (its msgid) is `source`, for words a table of the
// window holds in the source language; nothing when the catalog has no such message.
std::optional<Msg> MessageOfSource(std::string_view source);

// The words as UTF-8, for the tables and front ends that keep their texts so.
std::string ToUtf8(std::u16string_view text);

// Every message, for tests over the catalog.
struct MessageEntry {
    Msg msg;
    std::string_view id;      // "menu.code_page"
    std::string_view source;  // the Simplified Chinese text, UTF-8
    std::u16string_view text[kLanguageCount];
};
std::span<const MessageEntry> AllMessages();

}  // namespace marvek

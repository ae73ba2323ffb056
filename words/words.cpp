/*
 * Holds the message table, looks up a message's text, fills in %1 to %9 placeholders, converts
 * UTF-16 to UTF-8 and finds a message by its source text. The table rows and Msg are both expanded
 * from messages.inc in the same order, so Word indexes the table with the enum value directly.
 * Format on a Msg is Word followed by Format on the text.
 */
#include "words/words.h"

namespace marvek {
namespace {

// Row i is Msg i; the trailing arguments fill text in Language order.
constexpr MessageEntry kMessages[] = {
#define MARVEK_MESSAGE(name, id, source, ...) {Msg::name, id, source, {__VA_ARGS__}},
#include "words/messages.inc"
#undef MARVEK_MESSAGE
};

}  // namespace

std::span<const MessageEntry> AllMessages() { return kMessages; }

std::u16string_view Word(Msg msg, Language language) {
    // No bounds check: msg and language must be values of their enums.
    return kMessages[static_cast<std::size_t>(msg)].text[static_cast<std::size_t>(language)];
}

std::u16string Format(std::u16string_view text, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only one digit counts, so "%10" is %1 followed by "0"; "%0", a trailing % and % before a
        // non-digit are copied.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - u'1');
            if (n < args.size()) {
                out += args.begin()[n];
                // Skips the digit; inserted text is not rescanned, so a "%2" inside an argument
                // stays literal.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::u16string Format(Msg msg, std::initializer_list<std::u16string_view> args, Language language) {
    return Format(Word(msg, language), args);
}

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    // Three bytes per unit covers the BMP; a surrogate pair needs four bytes for two units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A lone surrogate is U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<Msg> MessageOfSource(std::string_view source) {
    // Linear search comparing UTF-8 bytes; if two rows share a source, the first is returned.
    for (const MessageEntry& m : kMessages)
        if (m.source == source) return m.msg;
    return std::nullopt;
}

}  // namespace marvek

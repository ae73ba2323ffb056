#include "window/code_page_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/alloc.h"
#include "core/ascii.h"
#include "editing/utf16.h"
#include "window/own_converters.h"

namespace marvek {
namespace {

constexpr std::uint16_t kQuestionMark = '?';

// The end of the run of bytes below 0x80 that starts at `from`, eight at a time.
std::size_t AsciiEnd(const unsigned char* b, std::size_t from, std::size_t n) {
    std::size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, b + i, sizeof v);
        if (v & 0x8080808080808080u) break;
    }
    while (i < n && b[i] < 0x80) ++i;
    return i;
}

}  // namespace

CodePageTable::CodePageTable(CodePageId id, const EncodeUnit& encodeUnit, const DecodeBytes& decodeBytes)
    : classes_(&ClassesOf(id)), bytes_(new std::uint16_t[0x10000]), pairs_(new char16_t[0x80 * 0x100]()) {
    const ByteClasses& classes = *classes_;
    // Decoding first: the bytes of a character must decode to it again. The converters agree
    // on pairs the code page assigns; for the rest Windows' rules hold on every platform: a
    // pair without a character shows the code page's stand-in for one, and the single bytes
    // above 7F (where converters part most: some have no character for them, some swap control
    // codes) are the characters core/code_pages.h lists.
    std::u16string units;
    const char16_t unassigned = classes.info().unassigned;
    const auto decodeOne = [&](std::string_view bytes) -> char16_t {
        units.clear();
        decodeBytes(bytes, units);
        return units.size() == 1 && units[0] != kUnshown ? units[0] : unassigned;
    };
    for (int b = 0x80; b < 0x100; ++b) {
        if (!classes.isLead(static_cast<std::uint8_t>(b))) continue;
        for (int t = 0x40; t < 0x100; ++t) {
            if (!classes.isTrail(static_cast<std::uint8_t>(t))) continue;
            const char two[] = {static_cast<char>(b), static_cast<char>(t)};
            pairs_[(b - 0x80) * 0x100 + t] = decodeOne(std::string_view(two, 2));
        }
    }
    const auto decoded = [&](std::uint16_t b) -> char16_t {
        if (b < 0x80) return static_cast<char16_t>(b);
        if (b < 0x100) return classes.isLead(static_cast<std::uint8_t>(b)) ? 0 : classes.single(static_cast<std::uint8_t>(b));
        const auto lead = static_cast<std::uint8_t>(b >> 8), trail = static_cast<std::uint8_t>(b);
        return classes.isLead(lead) && classes.isTrail(trail) ? pairs_[(lead - 0x80) * 0x100 + trail] : 0;
    };
    char out[8];
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char16_t unit = static_cast<char16_t>(c);
        std::uint16_t b = kQuestionMark;
        if (c < 0x80) {
            b = static_cast<std::uint16_t>(c);  // ASCII is itself in every code page offered
        } else if (classes.isSingleUnit(unit)) {
            for (int k = 0x80; k < 0x100; ++k)
                if (decoded(static_cast<std::uint16_t>(k)) == unit) b = static_cast<std::uint16_t>(k);
        } else if (!IsSurrogate(unit)) {
            const int n = encodeUnit(unit, out);
            if (n == 1) b = static_cast<unsigned char>(out[0]);
            if (n == 2) b = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
            // A substitute or a best fit: bytes that stand for another character.
            if (decoded(b) != unit) b = kQuestionMark;
        }
        bytes_[c] = b;
    }
}

namespace {
template <typename Converter>
class Own final : public OwnConversion {
public:
    template <typename... Args>
    explicit Own(Args&&... args) : converter_(std::forward<Args>(args)...) {}
    Text encode(std::u16string_view text) const override { return converter_.encode(text); }
    std::u16string decode(std::string_view bytes) const override { return converter_.decode(bytes); }

private:
    Converter converter_;
};
}  // namespace

CodePageTable::CodePageTable(CodePageId id) : classes_(&ClassesOf(id)) {
    if (SteppingOf(id) == Stepping::kUtf8)
        own_ = std::make_unique<Own<Utf8Converter>>();
    else if (id == CodePageId::k1252)
        own_ = std::make_unique<Own<SingleByteConverter>>(SingleByteConverter::Kind::kWindows1252);
    else if (id == CodePageId::k28591)
        own_ = std::make_unique<Own<SingleByteConverter>>(SingleByteConverter::Kind::kLatin1);
    else
        own_ = std::make_unique<Own<Gb18030Converter>>();
}

CodePageTable::~CodePageTable() = default;

Text CodePageTable::encode(std::u16string_view text) const {
    if (own_) return own_->encode(text);
    if (text.empty()) return Text();
    // A character beyond the first plane is none of the code page's.
    const std::uint16_t* const table = bytes_.get();
    const auto bytesOf = [table](char32_t c) -> std::uint16_t { return c < 0x10000 ? table[c] : kQuestionMark; };
    // One byte a unit at most, two for one above 7F: the Text is made once, written in one
    // pass and trimmed, which a character of one byte above 7F leaves to do.
    std::uint64_t bound = text.size() + CountAbove0x7F(text.data(), text.size());
    // Where the bound is beyond what a Text may hold, the exact size decides.
    if (bound > kMaxTextBytes) {
        bound = 0;
        ForEachCharacter(
            text, [&bound](const char16_t*) { bound += 4; },
            [&bound, &bytesOf](char32_t c) { bound += bytesOf(c) > 0xFF ? 2 : 1; });
    }
    Text result = Text::Uninitialized(bound);
    char* const begin = result.MutableData();
    char* out = begin;
    ForEachCharacter(
        text,
        [&out](const char16_t* four) {
            for (int i = 0; i < 4; ++i) *out++ = static_cast<char>(four[i]);
        },
        [&out, &bytesOf](char32_t c) {
            const std::uint16_t b = bytesOf(c);
            if (b > 0xFF) *out++ = static_cast<char>(b >> 8);
            *out++ = static_cast<char>(b & 0xFF);
        });
    result.Shrink(static_cast<std::size_t>(out - begin));
    return result;
}

std::u16string CodePageTable::decode(std::string_view bytes) const {
    if (own_) return own_->decode(bytes);
    std::u16string s;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n == 0) return s;
    // One unit a byte is the most a byte of the code page gives; the string is written through
    // a pointer, growing it first would clear it for nothing.
    s.reserve(n + n / 16 + 64);
    // Advised before it is written: fresh pages, touched one by one, cost more than the work.
    AdviseHugePages(s.data(), s.capacity() * sizeof(char16_t));
    const ByteClasses& classes = *classes_;
    char16_t buffer[4096];
    std::size_t used = 0;
    const auto flush = [&] {
        s.append(buffer, used);
        used = 0;
    };
    for (std::size_t i = 0; i < n;) {
        if (used + 2 > std::size(buffer)) flush();
        const unsigned char c = b[i];
        if (c < 0x80) {
            // A run of ASCII, widened through the buffer a part at a time.
            const std::size_t end = AsciiEnd(b, i, n);
            while (i < end) {
                const std::size_t count = std::min(end - i, std::size(buffer) - used);
                std::copy(b + i, b + i + count, buffer + used);
                used += count;
                i += count;
                if (used == std::size(buffer)) flush();
            }
        } else if (!classes.isLead(c)) {
            buffer[used++] = classes.single(c);
            ++i;
        } else if (i + 1 < n && classes.isTrail(b[i + 1])) {
            buffer[used++] = pairs_[(c - 0x80) * 0x100 + b[i + 1]];
            i += 2;
        } else {
            buffer[used++] = kUnshown;
            ++i;
        }
    }
    flush();
    return s;
}

const CodePageTable& CodePageTables::operator[](CodePageId id) const {
    std::size_t k = 0;
    while (k + 1 < kCodePages.size() && kCodePages[k].id != id) ++k;
    if (!tables_[k])
        tables_[k] = kCodePages[k].ownConverter() ? std::make_unique<CodePageTable>(kCodePages[k].id) : make_(kCodePages[k].id);
    return *tables_[k];
}

}  // namespace marvek

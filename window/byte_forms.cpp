#include "window/byte_forms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/pieces.h"
#include "core/small_ops.h"

namespace marvek {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

char* PutHex(char* p, std::uint8_t b) {
    p[0] = kDigits[b >> 4];
    p[1] = kDigits[b & 15];
    return p + 2;
}

constexpr bool IsHexDigit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
constexpr int HexValue(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

std::string CArray(std::string_view bytes) {
    const std::size_t n = bytes.size();
    if (n == 0) return "{ }";
    std::string out;
    if (n <= 16) {
        out.resize(4 + 6 * n - 2);
        char* p = out.data();
        *p++ = '{';
        *p++ = ' ';
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) *p++ = ',', *p++ = ' ';
            *p++ = '0', *p++ = 'x';
            p = PutHex(p, static_cast<std::uint8_t>(bytes[i]));
        }
        *p++ = ' ';
        *p++ = '}';
        return out;
    }
    // "{\n", then per byte "0xHH" and ", " or ",\n    " before the next, "    " before the
    // first and "\n}" after the last.
    const std::size_t lines = (n + 15) / 16;
    out.resize(2 + 4 * n + 2 * (n - 1) + 5 * lines + 2);
    char* p = out.data();
    *p++ = '{';
    *p++ = '\n';
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 16 == 0) {
            if (i > 0) *p++ = ',', *p++ = '\n';
            *p++ = ' ', *p++ = ' ', *p++ = ' ', *p++ = ' ';
        } else {
            *p++ = ',', *p++ = ' ';
        }
        *p++ = '0', *p++ = 'x';
        p = PutHex(p, static_cast<std::uint8_t>(bytes[i]));
    }
    *p++ = '\n';
    *p++ = '}';
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::string CString(std::string_view bytes) {
    // At most 4 characters a byte, 3 more where a literal closes and opens, and 2 quotes.
    std::string out(bytes.size() * 4 + bytes.size() / 16 * 3 + 16, '\0');
    char* p = out.data();
    *p++ = '"';
    std::size_t onLine = 0;
    bool afterHexEscape = false, afterQuestion = false;
    auto reopen = [&](char between) {
        *p++ = '"', *p++ = between, *p++ = '"';
        afterHexEscape = afterQuestion = false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Room for the worst byte: a closing, a line break, an opening, and "\xHH" or " "" "X".
        if (static_cast<std::size_t>(out.data() + out.size() - p) < 16) {
            const std::size_t used = static_cast<std::size_t>(p - out.data());
            out.resize(out.size() * 2);
            p = out.data() + used;
        }
        const auto c = static_cast<std::uint8_t>(bytes[i]);
        if (onLine == 16) {
            reopen('\n');
            onLine = 0;
        }
        const bool printable = c >= 0x20 && c <= 0x7E;
        // A hex escape takes every hex digit after it: the literal ends first.
        if (afterHexEscape && printable && IsHexDigit(c)) reopen(' ');
        afterHexEscape = false;
        switch (c) {
        case '"': *p++ = '\\', *p++ = '"'; break;
        case '\\': *p++ = '\\', *p++ = '\\'; break;
        case '\t': *p++ = '\\', *p++ = 't'; break;
        case '\r': *p++ = '\\', *p++ = 'r'; break;
        case '\n': *p++ = '\\', *p++ = 'n'; break;
        // Two question marks and a third character may be a trigraph.
        case '?':
            if (afterQuestion) *p++ = '\\';
            *p++ = '?';
            break;
        default:
            if (printable) {
                *p++ = static_cast<char>(c);
            } else {
                *p++ = '\\', *p++ = 'x';
                p = PutHex(p, c);
                afterHexEscape = true;
            }
        }
        afterQuestion = c == '?';
        ++onLine;
        if (c == '\n' && i + 1 < bytes.size()) {
            reopen('\n');
            onLine = 0;
        }
    }
    *p++ = '"';
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

constexpr bool IsUnreserved(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string Url(std::string_view bytes) {
    std::string out(bytes.size() * 3, '\0');
    char* p = out.data();
    for (const char ch : bytes) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (IsUnreserved(c)) {
            *p++ = ch;
        } else {
            *p++ = '%';
            p = PutHex(p, c);
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::string Hex(std::string_view bytes) {
    std::string out(bytes.size() * 2, '\0');
    char* p = out.data();
    for (const char ch : bytes) p = PutHex(p, static_cast<std::uint8_t>(ch));
    return out;
}

// The value of a byte of a piece as the decoder takes it, upper-cased or as it is (after a lead
// byte); kMissing where the piece has no byte there.
constexpr std::int32_t ValueOf(std::uint8_t b, bool upperCase) {
    if (upperCase && b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 0x20);
    return DigitValue(b >= 0x80 ? b - 256 : b);
}
constexpr std::int32_t kMissing = DigitValue(0);
constexpr std::array<std::int16_t, 256> MakeValues(bool upperCase) {
    std::array<std::int16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<std::int16_t>(ValueOf(static_cast<std::uint8_t>(b), upperCase));
    return t;
}
constexpr std::array<std::int16_t, 256> kUpper = MakeValues(true);
constexpr std::uint8_t ByteOf(std::int32_t d1, std::int32_t d2) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(16 * d1 + d2) & 0xFF);
}

// The byte of the piece at i (< n), which ends at `end`, as the decoder's pieces give it.
std::uint8_t PieceByte(const std::uint8_t* in, std::size_t n, std::size_t i, Stepping stepping) {
    const std::uint8_t b1 = in[i];
    if (b1 == 0x20) return ByteOf(kMissing, kMissing);
    const std::int32_t d1 = ValueOf(b1, true);
    if (i + 1 >= n) return ByteOf(d1, kMissing);
    const std::uint8_t b2 = in[i + 1];
    if (UnitLength(stepping, in + i, n - i) > 1) return ByteOf(d1, ValueOf(b2, false));
    if (b2 == 0x20) return ByteOf(d1, kMissing);
    return ByteOf(d1, ValueOf(b2, true));
}

}  // namespace

std::string WriteByteForm(ByteForm form, std::string_view bytes) {
    switch (form) {
    case ByteForm::kCArray: return CArray(bytes);
    case ByteForm::kCString: return CString(bytes);
    case ByteForm::kUrl: return Url(bytes);
    case ByteForm::kHex: return Hex(bytes);
    }
    return {};
}

std::string PieceBytes(std::string_view listing, std::size_t from, std::size_t to, Stepping stepping) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(listing.data());
    const std::size_t n = listing.size();
    const bool all = from >= to;
    // Room for a piece of every three bytes, grown where pieces are shorter.
    std::string out(n / 3 + 16, '\0');
    std::size_t o = 0;
    std::size_t i = 0;
    if (!all) {
        // The pieces whose bytes end before the selection, skipped without decoding.
        while (i < n) {
            std::size_t end, next;
            if (i + 3 <= n && in[i] < 0x80 && in[i] != 0x20 && in[i + 1] < 0x80 && in[i + 1] != 0x20 && in[i + 2] == 0x20) {
                end = i + 2;
                next = i + 3;
            } else {
                const PieceBounds piece = PieceAt(listing, i, stepping);
                end = piece.end > i ? piece.end : piece.next;
                next = piece.next;
            }
            if (end > from) break;
            i = next;
        }
    }
    while (i < n) {
        if (!all && i >= to) break;
        if (o + 1 >= out.size()) out.resize(out.size() * 2);
        // Most pieces are two ASCII bytes and a space, which every code page reads alike.
        const std::uint8_t b1 = in[i];
        if (i + 2 <= n && b1 < 0x80 && b1 != 0x20 && in[i + 1] < 0x80 && in[i + 1] != 0x20 &&
            (i + 2 == n || in[i + 2] == 0x20)) {
            if (all || i + 2 > from) out[o++] = static_cast<char>(ByteOf(kUpper[b1], kUpper[in[i + 1]]));
            i += 3;
            continue;
        }
        const PieceBounds piece = PieceAt(listing, i, stepping);
        const std::size_t end = piece.end > i ? piece.end : piece.next;  // an empty piece is its space
        if (all || end > from) out[o++] = static_cast<char>(PieceByte(in, n, i, stepping));
        i = piece.next;
    }
    out.resize(o);
    return out;
}

std::string ListingOf(std::string_view bytes) {
    std::string out(bytes.size() * 3, ' ');
    char* p = out.data();
    for (const char ch : bytes) {
        p = PutHex(p, static_cast<std::uint8_t>(ch));
        ++p;
    }
    return out;
}

// ---- reading ----

namespace {

// The reader's text: UTF-16 code units, or the bytes of UTF-8. Every form is ASCII, and a
// character beyond ASCII is refused or skipped in either alike, so one reading serves both.
template <typename Unit>
using Units = std::span<const Unit>;

constexpr bool IsBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsWordChar(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The value of a hex digit, -1 for any other unit: one look-up, where most of a text is digits.
constexpr std::array<std::int8_t, 256> MakeDigitValues() {
    std::array<std::int8_t, 256> v{};
    for (int c = 0; c < 256; ++c) v[c] = static_cast<std::int8_t>(HexValue(static_cast<char32_t>(c)));
    return v;
}
constexpr std::array<std::int8_t, 256> kDigitValues = MakeDigitValues();

template <typename Unit>
int DigitOf(Unit c) {
    if constexpr (sizeof(Unit) == 1) {
        return kDigitValues[c];
    } else {
        return c < 256 ? kDigitValues[c] : -1;
    }
}

// The byte that the two hex digits at i and i + 1 (< t.size()) write, -1 where they are not both digits.
template <typename Unit>
int PairAt(Units<Unit> t, std::size_t i) {
    const int high = DigitOf(t[i]), low = DigitOf(t[i + 1]);
    return (high | low) < 0 ? -1 : high * 16 + low;
}

// Bytes put into room made once, for a bound known ahead. The room is reserved, not filled:
// the bound is the text's length, several times the bytes most forms give, and pages never
// written cost nothing.
class ByteSink {
public:
    explicit ByteSink(std::size_t bound) { s_.reserve(bound); }
    void put(char c) { s_.push_back(c); }
    void put(int c) { s_.push_back(static_cast<char>(c)); }
    std::string take() { return std::move(s_); }

private:
    std::string s_;
};

struct Attempt {
    ReadProblem problem = ReadProblem::kNone;
    std::size_t at = 0;
    std::string bytes;
};

Attempt Fail(ReadProblem problem, std::size_t at) { return {problem, at, {}}; }

// The content of a literal from i up to the closing quote (or to e when quote is 0: a text
// without quotes, whose tabs and line breaks are bytes too). Sets i after the closing quote.
template <typename Unit>
std::optional<Attempt> ReadLiteralContent(Units<Unit> t, std::size_t& i, std::size_t e, char16_t quote,
                                          ByteSink& out) {
    while (i < e) {
        const char16_t c = t[i];
        if (quote != 0 && c == quote) {
            ++i;
            return std::nullopt;
        }
        if (c >= 0x80 || c == 0x7F) return Fail(ReadProblem::kBadString, i);
        // A tab may stand in a literal; a line break only in a text without quotes.
        if (c < 0x20 && c != '\t' && (quote != 0 || (c != '\r' && c != '\n'))) return Fail(ReadProblem::kBadString, i);
        if (c != '\\') {
            out.put(static_cast<char>(c));
            ++i;
            continue;
        }
        if (i + 1 >= e) return Fail(ReadProblem::kBadString, i);
        const char16_t d = t[i + 1];
        switch (d) {
        case 'x': {
            // Exactly two digits: one is an escape in C and an error in Python.
            const int pair = i + 3 < e ? PairAt(t, i + 2) : -1;
            if (pair < 0) return Fail(ReadProblem::kBadString, i);
            if (i + 4 < e && DigitOf(t[i + 4]) >= 0) return Fail(ReadProblem::kThirdHexDigit, i + 4);
            out.put(pair);
            i += 4;
            break;
        }
        case 'n': out.put('\n'); i += 2; break;
        case 't': out.put('\t'); i += 2; break;
        case 'r': out.put('\r'); i += 2; break;
        case 'a': out.put('\a'); i += 2; break;
        case 'b': out.put('\b'); i += 2; break;
        case 'f': out.put('\f'); i += 2; break;
        case 'v': out.put('\v'); i += 2; break;
        case '\\': case '\'': case '"': case '?':
            out.put(static_cast<char>(d));
            i += 2;
            break;
        case '\n': i += 2; break;  // a line continued
        case '\r': i += (i + 2 < e && t[i + 2] == '\n') ? 3 : 2; break;
        default: {
            if (d < '0' || d > '7') return Fail(ReadProblem::kBadString, i);
            unsigned v = 0;
            std::size_t j = i + 1;
            for (int k = 0; k < 3 && j < e && t[j] >= '0' && t[j] <= '7'; ++k, ++j) v = v * 8 + (t[j] - '0');
            if (v > 0xFF) return Fail(ReadProblem::kBadString, i);
            out.put(static_cast<char>(v));
            i = j;
        }
        }
    }
    if (quote != 0) return Fail(ReadProblem::kBadString, e);  // not closed
    return std::nullopt;
}

template <typename Unit>
bool StartsQuoted(Units<Unit> t, std::size_t b, std::size_t e) {
    if (b >= e) return false;
    if (t[b] == '"' || t[b] == '\'') return true;
    return (t[b] == 'b' || t[b] == 'B') && b + 1 < e && (t[b + 1] == '"' || t[b + 1] == '\'');
}

template <typename Unit>
Attempt ReadString(Units<Unit> t, std::size_t b, std::size_t e) {
    Attempt a;
    ByteSink sink(e - b);
    std::size_t i = b;
    if (!StartsQuoted(t, b, e)) {
        if (auto bad = ReadLiteralContent(t, i, e, 0, sink)) return std::move(*bad);
        a.bytes = sink.take();
        return a;
    }
    while (i < e) {
        if (IsBlank(t[i])) {
            ++i;
            continue;
        }
        if (t[i] == ';' && i + 1 == e) break;
        if ((t[i] == 'b' || t[i] == 'B') && i + 1 < e) ++i;
        const char16_t quote = t[i];
        if (quote != '"' && quote != '\'') return Fail(ReadProblem::kBadString, i);
        ++i;
        if (auto bad = ReadLiteralContent(t, i, e, quote, sink)) return std::move(*bad);
    }
    a.bytes = sink.take();
    return a;
}

template <typename Unit>
Attempt ReadArray(Units<Unit> t, std::size_t b, std::size_t e) {
    Attempt a;
    ByteSink sink((e - b) / 3 + 1);  // "0xH" at least, a byte
    std::size_t i = b;
    char16_t before = 0;  // the last punctuation, or 'w' after a word and 'n' after a number
    while (i < e) {
        const char16_t c = t[i];
        // Most numbers are "0xHH" and a comma or a space.
        int pair;
        if (c == '0' && i + 4 <= e && (t[i + 1] | 0x20) == 'x' && (pair = PairAt(t, i + 2)) >= 0 &&
            (i + 4 == e || !IsWordChar(t[i + 4]))) {
            sink.put(pair);
            before = 'n';
            i += 4;
            // And the comma and spaces after it.
            if (i < e && t[i] == ',') before = ',', ++i;
            while (i < e && t[i] == ' ') ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',' || c == ';' || c == '{' || c == '}' || c == '(' || c == ')' || c == '=' || c == '*' || c == ']') {
            before = c;
            ++i;
            continue;
        }
        if (c == '[') {
            // "[16]": the size of a declared array, not a byte.
            std::size_t j = i + 1;
            while (j < e && t[j] == ' ') ++j;
            const std::size_t digits = j;
            while (j < e && t[j] >= '0' && t[j] <= '9') ++j;
            const bool size = j > digits;
            while (j < e && t[j] == ' ') ++j;
            const bool sized = size && j < e && t[j] == ']';
            before = sized ? ']' : '[';
            i = sized ? j + 1 : i + 1;
            continue;
        }
        if (c == '/' && i + 1 < e && t[i + 1] == '/') {
            while (i < e && t[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < e && t[i + 1] == '*') {
            const std::size_t start = i;
            i += 2;
            while (i + 1 < e && !(t[i] == '*' && t[i + 1] == '/')) ++i;
            if (i + 1 >= e) return Fail(ReadProblem::kBadArray, start);
            i += 2;
            continue;
        }
        if (c == '0' && i + 1 < e && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
            const std::size_t start = i;
            i += 2;
            while (i < e && t[i] == '0') ++i;
            const std::size_t significant = i;
            unsigned v = 0;
            while (i < e && IsHexDigit(t[i]) && i - significant < 3) v = v * 16 + static_cast<unsigned>(HexValue(t[i++]));
            if (i == start + 2) return Fail(ReadProblem::kBadArray, start);  // "0x" and no digit
            if (i - significant > 2) return Fail(ReadProblem::kNotAByte, start);
            // C's suffixes of an integer constant.
            while (i < e && (t[i] == 'u' || t[i] == 'U' || t[i] == 'l' || t[i] == 'L')) ++i;
            if (i < e && IsWordChar(t[i])) return Fail(ReadProblem::kBadArray, i);
            sink.put(static_cast<char>(v));
            before = 'n';
            continue;
        }
        if (IsWordChar(c) && !(c >= '0' && c <= '9')) {
            // A type, a cast, a name or "new": words around the numbers. A word of hex digits
            // alone where a number may stand would be a byte written without its 0x.
            const std::size_t start = i;
            bool allHex = true;
            for (; i < e && IsWordChar(t[i]); ++i) allHex = allHex && IsHexDigit(t[i]);
            if (allHex && (before == '{' || before == '[' || before == '(' || before == ','))
                return Fail(ReadProblem::kBadArray, start);
            before = 'w';
            continue;
        }
        return Fail(ReadProblem::kBadArray, i);
    }
    a.bytes = sink.take();
    return a;
}

template <typename Unit>
Attempt ReadPercent(Units<Unit> t, std::size_t b, std::size_t e) {
    Attempt a;
    bool literalSpace = false;
    for (std::size_t i = b; i < e; ++i) literalSpace = literalSpace || t[i] == ' ';
    ByteSink sink(e - b);
    for (std::size_t i = b; i < e; ++i) {
        const char16_t c = t[i];
        if (c == '%') {
            const int pair = i + 2 < e ? PairAt(t, i + 1) : -1;
            if (pair < 0) return Fail(ReadProblem::kBadPercent, i);
            sink.put(pair);
            i += 2;
        } else if (c == '+') {
            sink.put(literalSpace ? '+' : ' ');
        } else if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            return Fail(ReadProblem::kBadPercent, i);
        } else {
            sink.put(static_cast<char>(c));
        }
    }
    a.bytes = sink.take();
    return a;
}

template <typename Unit>
Attempt ReadListing(Units<Unit> t, std::size_t b, std::size_t e) {
    Attempt a;
    ByteSink sink((e - b) / 2 + 1);
    std::size_t i = b;
    while (i < e) {
        if (IsBlank(t[i])) {
            ++i;
            continue;
        }
        const int pair = i + 1 < e ? PairAt(t, i) : -1;
        if (pair < 0) return Fail(ReadProblem::kBadHex, i);
        if (i + 2 < e && !IsBlank(t[i + 2])) return Fail(ReadProblem::kBadHex, i + 2);
        sink.put(pair);
        i += 2;
    }
    a.bytes = sink.take();
    return a;
}

template <typename Unit>
Attempt ReadHex(Units<Unit> t, std::size_t b, std::size_t e) {
    Attempt a;
    ByteSink sink((e - b) / 2 + 1);
    int high = -1;
    std::size_t highAt = 0;
    for (std::size_t i = b; i < e; ++i) {
        // Most of the text is pairs of digits.
        int pair;
        if (high < 0 && i + 1 < e && (pair = PairAt(t, i)) >= 0) {
            sink.put(pair);
            ++i;
            continue;
        }
        const char16_t c = t[i];
        if (c == '\r' || c == '\n') continue;
        const int v = HexValue(c);
        if (v < 0) return Fail(ReadProblem::kBadHex, i);
        if (high < 0) {
            high = v;
            highAt = i;
        } else {
            sink.put(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) return Fail(ReadProblem::kBadHex, highAt);  // a digit without its pair
    a.bytes = sink.take();
    return a;
}

// Kinds of character, for the marks of the forms.
constexpr unsigned kHexKind = 1, kSpaceKind = 2, kBreakKind = 4, kBackslashKind = 8, kXKind = 16, kPercentKind = 32,
                   kOtherKind = 64;
// Index 128 stands for every unit beyond ASCII.
constexpr std::array<std::uint8_t, 129> MakeKinds() {
    std::array<std::uint8_t, 129> k{};
    k[128] = kOtherKind;
    for (int c = 0; c < 128; ++c) {
        k[c] = IsHexDigit(static_cast<char32_t>(c)) ? kHexKind
               : c == ' ' || c == '\t'             ? kSpaceKind
               : c == '\r' || c == '\n'            ? kBreakKind
               : c == '\\'                         ? kBackslashKind | kOtherKind
               : c == 'x' || c == 'X'               ? kXKind | kOtherKind
               : c == '%'                           ? kPercentKind | kOtherKind
                                                    : kOtherKind;
    }
    return k;
}
constexpr std::array<std::uint8_t, 129> kKinds = MakeKinds();

// Whether the unit at i (> 0) goes on the character before it: the low half of a surrogate
// pair, or a byte that continues a UTF-8 sequence.
template <typename Unit>
bool Continues(Units<Unit> t, std::size_t i) {
    if constexpr (sizeof(Unit) == 1) {
        return (t[i] & 0xC0) == 0x80;
    } else {
        return t[i] >= 0xDC00 && t[i] <= 0xDFFF && t[i - 1] >= 0xD800 && t[i - 1] <= 0xDBFF;
    }
}

template <typename Unit>
void Place(Units<Unit> t, ByteReading& r) {
    r.line = 1;
    r.column = 1;
    for (std::size_t i = 0; i < r.at && i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == '\n' || (c == '\r' && !(i + 1 < t.size() && t[i + 1] == '\n'))) {
            ++r.line;
            r.column = 1;
        } else if (!(i > 0 && Continues(t, i)) && c != '\r') {
            ++r.column;
        }
    }
}

template <typename Unit>
ByteReading Read(Units<Unit> t) {
    ByteReading r;
    std::size_t b = 0, e = t.size();
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    if (b == e) {
        r.problem = ReadProblem::kEmpty;
        return r;
    }

    // The marks of each form: which kinds of character the text has, in one pass, then where
    // one might hold a mark, a search for it.
    unsigned kinds = 0;
    {
        // Four running sets, so that the loop carries no chain from one unit to the next.
        unsigned k0 = 0, k1 = 0, k2 = 0, k3 = 0;
        std::size_t i = b;
        for (; i + 4 <= e; i += 4) {
            k0 |= kKinds[std::min<unsigned>(t[i], 128)];
            k1 |= kKinds[std::min<unsigned>(t[i + 1], 128)];
            k2 |= kKinds[std::min<unsigned>(t[i + 2], 128)];
            k3 |= kKinds[std::min<unsigned>(t[i + 3], 128)];
        }
        for (; i < e; ++i) k0 |= kKinds[std::min<unsigned>(t[i], 128)];
        kinds = k0 | k1 | k2 | k3;
    }
    const bool onlyHexAndBlanks = (kinds & ~(kHexKind | kSpaceKind | kBreakKind)) == 0;
    const bool spaces = (kinds & kSpaceKind) != 0;
    bool backslashX = false, zeroX = false, percentHex = false;
    for (std::size_t i = b; (kinds & kBackslashKind) && !backslashX && i + 1 < e; ++i)
        backslashX = t[i] == '\\' && t[i + 1] == 'x';
    for (std::size_t i = b; (kinds & kXKind) && !zeroX && i + 1 < e; ++i)
        zeroX = t[i] == '0' && (t[i + 1] | 0x20) == 'x' && (i == b || !IsWordChar(t[i - 1]));
    for (std::size_t i = b; (kinds & kPercentKind) && !percentHex && i + 2 < e; ++i)
        percentHex = t[i] == '%' && IsHexDigit(t[i + 1]) && IsHexDigit(t[i + 2]);
    bool candidate[5] = {};
    candidate[static_cast<int>(ReadForm::kString)] = StartsQuoted(t, b, e) || backslashX;
    candidate[static_cast<int>(ReadForm::kArray)] = zeroX;
    candidate[static_cast<int>(ReadForm::kPercent)] = percentHex;
    candidate[static_cast<int>(ReadForm::kListing)] = onlyHexAndBlanks && spaces;
    candidate[static_cast<int>(ReadForm::kHex)] = onlyHexAndBlanks && !spaces;

    std::optional<ByteReading> read, failed;
    for (int f = 0; f < 5; ++f) {
        if (!candidate[f]) continue;
        const auto form = static_cast<ReadForm>(f);
        Attempt a;
        switch (form) {
        case ReadForm::kString: a = ReadString<Unit>(t, b, e); break;
        case ReadForm::kArray: a = ReadArray<Unit>(t, b, e); break;
        case ReadForm::kPercent: a = ReadPercent<Unit>(t, b, e); break;
        case ReadForm::kListing: a = ReadListing<Unit>(t, b, e); break;
        case ReadForm::kHex: a = ReadHex<Unit>(t, b, e); break;
        }
        if (a.problem == ReadProblem::kThirdHexDigit) {
            // The text's own writer could have meant either reading.
            read.reset();
            failed = ByteReading{a.problem, form, {}, a.at};
            break;
        }
        if (a.problem != ReadProblem::kNone) {
            if (!failed) failed = ByteReading{a.problem, form, {}, a.at};
            continue;
        }
        if (!read) {
            read = ByteReading{ReadProblem::kNone, form, std::move(a.bytes)};
        } else if (read->bytes != a.bytes) {
            r.problem = ReadProblem::kAmbiguous;
            r.form = read->form;
            return r;
        }
    }
    if (read) return std::move(*read);
    if (failed) {
        r = std::move(*failed);
        Place<Unit>(t, r);
        return r;
    }
    r.problem = ReadProblem::kNoForm;
    return r;
}

ByteReading TooLong() {
    ByteReading r;
    r.problem = ReadProblem::kTooLong;
    return r;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
    // A unit for every byte that begins a character, two for one that begins four bytes: what
    // a decoder gives for well-formed text, and near it for any other. Eight bytes at a time,
    // by their top bits: 10xxxxxx continues a character, 1111xxxx begins four bytes.
    // Each byte's flags are counted in its own lane, up to 255 words before the lanes are summed.
    constexpr std::uint64_t kTop = 0x8080808080808080u;
    const auto sum = [](std::uint64_t lanes) {
        // Pairs of lanes into four of 16 bits, which hold the sum of all eight.
        constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFu;
        const std::uint64_t wide = (lanes & kEven) + ((lanes >> 8) & kEven);
        return static_cast<std::size_t>((wide * 0x0001000100010001u) >> 48);
    };
    std::size_t n = utf8.size(), i = 0;
    while (i + 8 <= utf8.size()) {
        std::uint64_t continuing = 0, fourBytes = 0;
        for (int k = 0; k < 255 && i + 8 <= utf8.size(); ++k, i += 8) {
            std::uint64_t w;
            std::memcpy(&w, utf8.data() + i, 8);
            continuing += (w & ~(w << 1) & kTop) >> 7;
            fourBytes += (w & (w << 1) & (w << 2) & (w << 3) & kTop) >> 7;
        }
        n = n - sum(continuing) + sum(fourBytes);
    }
    for (; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        n -= (c & 0xC0) == 0x80;
        n += c >= 0xF0;
    }
    return n;
}

ByteReading ReadBytes(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() > maxUnits) return TooLong();
    return Read(Units<char16_t>(text.data(), text.size()));
}

ByteReading ReadBytes(std::string_view utf8, std::size_t maxUnits) {
    // The bytes are never fewer than the units: the count is needed only past the bound.
    if (utf8.size() > maxUnits && Utf16Length(utf8) > maxUnits) return TooLong();
    return Read(Units<unsigned char>(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size()));
}

}  // namespace marvek

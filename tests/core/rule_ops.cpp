/*
 * Implements the rule-level operations that the reference conversions are built from. A listing is
 * cut into pieces by PieceAt. Each piece is upper-cased, with UnitLength stepping over multi-byte
 * units, and then its first two bytes, read as signed codes, become one byte through DigitValue.
 * Bytes keep zero bytes until BytesToText turns them into a Text, which ends at the first zero.
 */
#include "rule_ops.h"

#include <string>

#include "core/pieces.h"

namespace marvek {

// Casting through uint8_t and then int8_t makes 0xD6 read as -42. A position outside 1..size reads
// as 0, the same as a zero byte.
std::int32_t ByteCodeAt(const Text& text, std::int32_t position) {
    if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(text.view()[position - 1]));
}

// The value is taken as uint32_t and written one nibble at a time from the right. The do-while
// makes 0 give "0", and -42 gives FFFFFFD6.
Text HexDigits(std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    char buf[8];
    int i = 8;
    do {
        buf[--i] = "0123456789ABCDEF"[u & 15];
        u >>= 4;
    } while (u != 0);
    return Text(std::string_view(buf + i, 8 - i));
}

// A count larger than the length gives the whole text. The cut is by bytes, so it can split a
// character.
Text RightBytes(const Text& text, std::int32_t count) {
    if (count <= 0) return Text();
    const std::string_view v = text.view();
    const std::size_t n = static_cast<std::size_t>(count) < v.size() ? static_cast<std::size_t>(count) : v.size();
    return Text(v.substr(v.size() - n));
}

Text JoinTexts(std::initializer_list<Text> parts) {
    std::string joined;
    for (const Text& p : parts) joined += p.view();
    return Text(joined);
}

// A trailing separator leaves start at the end of the text, so no empty last piece is added. An
// empty text gives no pieces.
std::vector<Text> SplitAtSpaces(const Text& text, Stepping stepping) {
    std::vector<Text> pieces;
    const std::string_view v = text.view();
    for (std::size_t start = 0; start < v.size();) {
        const PieceBounds piece = PieceAt(v, start, stepping);
        pieces.emplace_back(v.substr(start, piece.end - start));
        start = piece.next;
    }
    return pieces;
}

// When a unit is longer than one byte, its later bytes are skipped unchanged. A unit that runs
// past the end stops the loop and leaves the rest as it is.
Text UpperCaseAscii(const Text& text, Stepping stepping) {
    std::string s(text.view());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        if (const std::size_t unit = UnitLength(stepping, bytes + i, s.size() - i); unit > 1) {
            if (i + unit > s.size()) break;
            i += unit - 1;
        } else if (c >= 'a' && c <= 'z') {
            s[i] = static_cast<char>(c - 0x20);
        }
    }
    return Text(s);
}

// Missing bytes read as 0, and DigitValue(0) is -48. So an empty piece gives 16*(-48) - 48 = -816,
// whose low byte is 0xD0, and "4" gives 64 - 48 = 0x10.
std::uint8_t PieceToByte(const Text& piece, Stepping stepping) {
    const Text up = UpperCaseAscii(piece, stepping);
    const std::int32_t v = 16 * DigitValue(ByteCodeAt(up, 1)) + DigitValue(ByteCodeAt(up, 2));
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFF);
}

Bytes JoinBytes(std::initializer_list<Bytes> parts) {
    std::string joined;
    for (const Bytes& p : parts) joined += p.view();
    return Bytes(joined);
}

// Cuts at the first zero byte, through Text's own construction.
Text BytesToText(const Bytes& bytes) { return Text(bytes.view()); }

}  // namespace marvek

#include "reference.h"

#include <string>

#include "rule_ops.h"

namespace marvek::reference {

// TextToHex, step by step.
Text TextToHex(const Text& text) {
    const auto n = static_cast<std::int32_t>(text.size());  // the length, taken once
    std::string listing;                                    // an empty listing
    for (std::int32_t i = 1; i <= n; ++i) {                 // each position, in order
        const std::int32_t c = ByteCodeAt(text, i);         // the signed code
        const Text h = HexDigits(c);                        // 1, 2 or 8 digits
        const Text p = RightBytes(JoinTexts({Text("00"), h}), 2);  // padded or cut to two
        const Text piece = JoinTexts({p, Text(" ")});       // and its space
        listing += piece.view();                            // added to the end of the listing
    }
    return Text(listing);
}

// HexToText, step by step. The result Bytes grows by JoinBytes one byte at a
// time; every 64 bytes it is moved to the end of a string, which only keeps the run linear.
Text HexToText(const Text& listing, CodePageId codePage) {
    const Stepping stepping = SteppingOf(codePage);
    const std::vector<Text> pieces = SplitAtSpaces(listing, stepping);  // cut at single spaces
    std::string done;
    Bytes result;                                              // the empty Bytes
    for (std::size_t k = 0; k < pieces.size(); ++k) {          // each piece, first to last
        result = JoinBytes({result, Bytes::OfByte(PieceToByte(pieces[k], stepping))});
        if (result.size() == 64) {
            done += result.view();
            result = Bytes();
        }
    }
    result = JoinBytes({result, Bytes::OfByte(0)});            // always one zero byte
    done += result.view();
    return BytesToText(Bytes(done));                           // up to the first zero
}

// RemoveSpaces, step by step.
Text RemoveSpaces(const Text& text, CodePageId codePage) {
    const CodePageInfo& info = InfoOf(codePage);
    const auto n = static_cast<std::int32_t>(text.size());
    std::string result;
    std::int32_t i = 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    while (i <= n) {  // until the end of the text
        const std::int32_t c = ByteCodeAt(text, i);
        const auto unit = static_cast<std::int32_t>(
            UnitLength(info.stepping, bytes + (i - 1), static_cast<std::size_t>(n - i + 1)));
        if (unit == 1) {  // a one-byte unit: kept unless a space
            if (c != 0x20) result += static_cast<char>(c);
            i += 1;
        } else if (i + unit - 1 > n) {  // an unfinished unit at the end: dropped
            break;
        } else {  // a unit of several bytes: dropped if it is the ideographic space
            const std::string_view bytesOfUnit = text.view().substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(unit));
            if (bytesOfUnit != info.space.view()) result += bytesOfUnit;
            i += unit;
        }
    }
    return Text(result);
}

// CheckListing from the decoder's own list of pieces: each starts one byte (its separator)
// after the end of the one before.
ListingCheck CheckListing(const Text& listing, CodePageId codePage) {
    ListingCheck c;
    std::int64_t start = 0;
    for (const Text& piece : SplitAtSpaces(listing, SteppingOf(codePage))) {
        const std::string_view v = piece.view();
        auto digit = [](char b) { return std::string_view("0123456789ABCDEFabcdef").find(b) != std::string_view::npos; };
        if (!(v.size() == 2 && digit(v[0]) && digit(v[1]))) {
            if (c.oddPieces++ == 0) {
                c.firstOddPiece = c.pieces;
                c.firstOddByte = start;
            }
        }
        ++c.pieces;
        start += static_cast<std::int64_t>(v.size()) + 1;
    }
    return c;
}

}  // namespace marvek::reference

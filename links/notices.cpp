#include "links/notices.h"

#include "editing/control_pictures.h"

namespace marvek {
namespace {
constexpr std::size_t kQuotedChars = 8;

std::u16string Number(std::int64_t n) {
    std::u16string digits;
    std::uint64_t v = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    if (n < 0) digits.insert(digits.begin(), u'-');
    return digits;
}

// Upper-case hex digits, at least `width` of them.
std::u16string Hex(std::uint32_t v, std::size_t width) {
    std::u16string digits;
    while (v != 0 || digits.size() < width) {
        digits.insert(digits.begin(), u"0123456789ABCDEF"[v % 16]);
        v /= 16;
    }
    return digits;
}

// The position as people count: the first character is the 1st.
std::u16string Position(std::int64_t index) { return u"第 " + Number(index + 1) + u" 个字符"; }
}  // namespace

std::u16string SubstitutionNotice(std::int64_t count, char32_t first, std::int64_t firstChar, int codePage) {
    if (count <= 0) return {};
    return Number(count) + u" 个字符不在代码页 " + Number(codePage) + u" 中，已写为 3F (?)；第一个：U+" + Hex(first, 4) + u"，" +
           Position(firstChar);
}

std::u16string QuotedPiece(std::u16string_view piece) {
    std::u16string shown;
    for (std::size_t i = 0; i < piece.size() && i < kQuotedChars; ++i) shown += ControlPicture(piece[i]);
    if (piece.size() > kQuotedChars) shown += u'\u2026';
    return shown;
}

std::u16string DecodeNotice(const DecodeFindings& f) {
    std::u16string notice;
    if (f.oddPieces > 0) {
        const std::u16string first = f.firstPiece.empty() ? u"空片段" : u"“" + QuotedPiece(f.firstPiece) + u"”";
        notice = Number(f.oddPieces) + u" 个片段不是两位十六进制数；第一个：" + first + u"，" + Position(f.firstPieceChar);
    }
    if (f.unshownBytes > 0) {
        if (!notice.empty()) notice += u"。";
        notice += Number(f.unshownBytes) + u" 个字节不能按代码页 " + Number(f.codePage) + u" 显示，已显示为 U+FFFD；第一个：" +
                  Hex(f.firstByte, 2) + u"，" + Position(f.firstByteChar);
    }
    return notice;
}

}  // namespace marvek

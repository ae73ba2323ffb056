// Every word the byte forms show: the menu items of 编辑框2 and the notices in the status bar.
// Each notice is a whole sentence; {0} and {1} stand for numbers.
#pragma once

#include <string_view>

namespace marvek::byte_form_words {

// The submenu and its items, each with its access key.
inline constexpr std::u16string_view kCopyAs = u"复制为(&Y)";
inline constexpr std::u16string_view kCArray = u"C 数组(&A)";
inline constexpr std::u16string_view kCString = u"C 字符串(&S)";
inline constexpr std::u16string_view kUrl = u"URL 编码(&U)";
inline constexpr std::u16string_view kHex = u"连续十六进制(&H)";
inline constexpr std::u16string_view kPasteBytes = u"粘贴字节(&B)";

// After a copy; {0} is the number of bytes.
inline constexpr std::u16string_view kCopiedCArray = u"已把 {0} 个字节作为 C 数组复制到剪贴板。";
inline constexpr std::u16string_view kCopiedCString = u"已把 {0} 个字节作为 C 字符串复制到剪贴板。";
inline constexpr std::u16string_view kCopiedUrl = u"已把 {0} 个字节作为 URL 编码复制到剪贴板。";
inline constexpr std::u16string_view kCopiedHex = u"已把 {0} 个字节作为连续十六进制复制到剪贴板。";

// When 粘贴字节 reads nothing; {0} is a line and {1} a column, each counted from 1, unless
// the sentence says otherwise.
inline constexpr std::u16string_view kReadEmpty = u"剪贴板上没有文本，十六进制框未改变。";
// {0} is the clipboard text's length and {1} the most the reader takes, in characters.
inline constexpr std::u16string_view kReadTooLong = u"剪贴板上的文本有 {0} 个字符，多于粘贴字节能读的 {1} 个，十六进制框未改变。";
inline constexpr std::u16string_view kReadNoForm =
    u"剪贴板上的文本不是 C 数组、C 字符串、URL 编码、连续十六进制或十六进制列表，十六进制框未改变。";
inline constexpr std::u16string_view kReadAmbiguous = u"剪贴板上的文本能按两种形式读出不同的字节，十六进制框未改变。";
inline constexpr std::u16string_view kReadThirdHexDigit =
    u"剪贴板上的文本第 {0} 行第 {1} 个字符是 \\x 转义后的第三个十六进制数字：C 读作一个转义，Python 读作两个字符，十六进制框未改变。";
inline constexpr std::u16string_view kReadBadString = u"剪贴板上的文本读作字符串时，第 {0} 行第 {1} 个字符读不通，十六进制框未改变。";
inline constexpr std::u16string_view kReadBadArray = u"剪贴板上的文本读作数组时，第 {0} 行第 {1} 个字符读不通，十六进制框未改变。";
inline constexpr std::u16string_view kReadNotAByte = u"剪贴板上的文本第 {0} 行第 {1} 个字符起的数大于 0xFF，不是一个字节，十六进制框未改变。";
inline constexpr std::u16string_view kReadBadPercent = u"剪贴板上的文本读作 URL 编码时，第 {0} 行第 {1} 个字符读不通，十六进制框未改变。";
inline constexpr std::u16string_view kReadBadHex = u"剪贴板上的文本读作十六进制时，第 {0} 行第 {1} 个字符读不通，十六进制框未改变。";

}  // namespace marvek::byte_form_words

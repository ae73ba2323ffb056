// The words 乱码还原 shows: its menu, its lines that only tell, and its notice, all in one
// place. Code pages are named as the 代码页 menu names them ("936 (GBK)").
#pragma once

#include <string>
#include <string_view>

namespace marvek::garble_words {

inline constexpr std::u16string_view kMenuTitle = u"乱码还原";
// A candidate: the code page the text was written in, the one it was read in, and the start
// of what it was: "65001 → 936：人工智能…".
inline constexpr std::u16string_view kArrow = u" → ";
inline constexpr std::u16string_view kBeforeText = u"：";
inline constexpr std::u16string_view kMore = u"…";
inline constexpr std::u16string_view kNoneFound = u"未找到比原文更通顺的还原";
inline constexpr std::u16string_view kReplacementCharacters =
    u"“锟斤拷”是替换字符 U+FFFD 以 UTF-8 写出（EF BF BD）后按 GBK 读出的样子，原文已丢失";
inline constexpr std::u16string_view kUninitializedStack =
    u"“烫烫烫”是调试版程序未初始化的栈内存（CC 字节）按 GBK 读出的样子，原文已丢失";
inline constexpr std::u16string_view kUninitializedHeap =
    u"“屯屯屯”是调试版程序未初始化的堆内存（CD 字节）按 GBK 读出的样子，原文已丢失";

// The status bar's notice after a candidate is chosen, a whole sentence.
inline std::u16string Restored(std::u16string_view right, std::u16string_view wrong) {
    return u"乱码还原：这段文本原以代码页 " + std::u16string(right) + u" 写出，却按代码页 " + std::u16string(wrong) +
           u" 读出；编辑框2 是它在 " + std::u16string(wrong) + u" 中的字节，编辑框3 是还原的文本。";
}

}  // namespace marvek::garble_words

/*
 * Builds the error box's text and the message for a failed memory request.
 */
#include "window/runtime_error.h"

namespace marvek {
namespace {
std::u16string Digits(std::int64_t n) {
    const std::string s = std::to_string(n);
    // to_string gives only ASCII digits and a minus sign, so widening each char is exact.
    return std::u16string(s.begin(), s.end());
}
}  // namespace

std::u16string RuntimeErrorText(std::int32_t code, std::u16string_view message) {
    std::u16string text = u"运行时出错!\r\n\r\n";
    if (code != 0) text += u"错误代码：" + Digits(code) + u"\r\n\r\n";
    if (!message.empty()) (text += u"错误信息：") += message, text += u"\r\n";
    return text;
}

std::string AllocMessage(std::int64_t bytes) { return "分配 " + std::to_string(bytes) + " 字节内存失败!"; }

}  // namespace marvek

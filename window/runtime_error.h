// The run-time error box's texts, the same in every front end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marvek {

// The box's text, lines ended by CR LF: the heading, the error code unless 0, the message
// unless empty.
std::u16string RuntimeErrorText(std::int32_t code, std::u16string_view message);
// The message for a memory request of `bytes` that could not be met (UTF-8).
std::string AllocMessage(std::int64_t bytes);
// The message when the start window cannot be made.
inline constexpr std::u16string_view kStartWindowFailed = u"载入启动窗口失败";

}  // namespace marvek

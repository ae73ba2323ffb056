#include "window/code_page_decoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/alloc.h"
#include "core/code_page_936.h"

namespace marvek {
namespace {

// Shorter runs of ASCII stay with the bytes around them: one call of the converter costs more
// than it saves.
constexpr std::size_t kLongRun = 32;
constexpr std::size_t kRunBytes = 8192;
static_assert(kRunBytes + kLongRun <= kMaxDecodeRun);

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

void WidenAscii(const unsigned char* b, std::size_t n, std::u16string& out) {
    // Through a small buffer: growing the string first would clear it for nothing.
    char16_t wide[4096];
    for (std::size_t at = 0; at < n;) {
        const std::size_t count = std::min(n - at, std::size(wide));
        std::copy(b + at, b + at + count, wide);
        out.append(wide, count);
        at += count;
    }
}

}  // namespace

std::u16string DecodeCodePage936(std::string_view bytes, const DecodeRun& convert) {
    std::u16string s;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n == 0) return s;
    // One unit a byte is the most a byte of the code page gives.
    s.reserve(n + n / 16 + 64);
    // Advised before it is written: fresh pages, touched one by one, cost more than the work.
    AdviseHugePages(s.data(), s.capacity() * sizeof(char16_t));
    std::size_t pending = 0;  // where the bytes for the converter begin; i is always at a character
    const auto flush = [&](std::size_t to) {
        if (pending < to) convert(bytes.substr(pending, to - pending), s);
    };
    for (std::size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            // Byte by byte while the run is short, as most in a text are; eight at a time after.
            std::size_t end = i + 1;
            while (end < n && b[end] < 0x80 && end - i < kLongRun) ++end;
            if (end - i >= kLongRun) end = AsciiEnd(b, end, n);
            if (end - i >= kLongRun) {
                flush(i);
                WidenAscii(b + i, end - i, s);
                pending = end;
            }
            i = end;
        } else if (!cp936::IsLeadByte(b[i])) {
            ++i;  // 0x80 and 0xFF: characters of one byte
        } else if (i + 1 < n && cp936::IsTrailByte(b[i + 1])) {
            i += 2;
        } else {
            flush(i);
            s.push_back(cp936::kUnshown);
            pending = ++i;
        }
        if (i - pending >= kRunBytes) {
            flush(i);
            pending = i;
        }
    }
    flush(n);
    return s;
}

}  // namespace marvek

// Where a decoder's UTF-16 units go: a small buffer appended to the string a block at a time,
// so that the string is written only by appending. It never grows past what it reserved, since
// no byte gives more than one unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "core/alloc.h"
#include "core/ascii.h"

namespace marvek {

class UnitSink {
public:
    // For the units of n bytes, with room for an edit box to take the result over.
    // A text of megabytes is a large buffer (core/alloc.h): fresh pages, touched one by one,
    // would cost more than the work.
    explicit UnitSink(std::size_t n) { s_.reserve(WithHeadroom(n)); }
    // Room for eight more units, the most one step of a decoder puts.
    void room() {
        if (used_ > std::size(buffer_) - 8) flush();
    }
    void put(char16_t u) { buffer_[used_++] = u; }
    void put(char32_t c) {
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    // Widens the run of ASCII bytes that starts at b[i] (n bytes in all); returns where it ends.
    std::size_t putAscii(const unsigned char* b, std::size_t i, std::size_t n) {
        const std::size_t end = AsciiEnd(b, i, n);
        while (i < end) {
            const std::size_t count = std::min(end - i, std::size(buffer_) - used_);
            std::copy(b + i, b + i + count, buffer_ + used_);
            used_ += count;
            i += count;
            if (used_ == std::size(buffer_)) flush();
        }
        return i;
    }
    WideText finish() {
        flush();
        return std::move(s_);
    }

private:
    void flush() {
        s_.append(buffer_, used_);
        used_ = 0;
    }

    WideText s_;
    char16_t buffer_[4096];
    std::size_t used_ = 0;
};

// A decoder's walk: runs of ASCII are themselves, every other character is put by `character`
// (called with the bytes from it on and how many are left, at least one), which returns how
// many bytes it took.
template <typename Character>
WideText DecodeBy(std::string_view bytes, Character&& character) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    UnitSink out(n);
    for (std::size_t i = 0; i < n;) {
        out.room();
        if (b[i] < 0x80) {
            i = out.putAscii(b, i, n);
            continue;
        }
        i += character(b + i, n - i, out);
    }
    return out.finish();
}

}  // namespace marvek

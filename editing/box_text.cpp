/*
 * Holds a box's text in one of two forms, told apart by compact_: ASCII bytes in a Text whose size
 * is the room and whose first used_ bytes are the text, or UTF-16 units in units_. TextRef is the
 * matching read-only view, widening compact bytes when units are asked for. Edits go through
 * replace, which switches to the wide form once a non-ASCII unit arrives; narrow goes back to
 * bytes when every unit is below 0x80. Widen and Narrow convert sixteen units at a time with SSE2
 * where it is compiled, then finish one by one.
 */
#include "editing/box_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/alloc.h"
#include "core/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvek {

namespace {

// Room for at least `units` code units, with some to grow. A text of megabytes is in a large
// buffer (core/alloc.h), which is what makes its first touch cheap.
void ReserveUnits(WideText& s, std::size_t units) {
    if (units > s.capacity()) s.reserve(WithHeadroom(units));
}

// Sixteen at a time: a text widens or narrows whole, megabytes at once.
void Widen(const char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Interleaving each byte with a zero byte gives its char16_t on little-endian x86: bytes
        // 0-7 from unpacklo, 8-15 from unpackhi.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    const auto* b = reinterpret_cast<const unsigned char*>(in);
    // The tail under 16, or everything without SSE2; read as unsigned char so bytes of 0x80 and
    // above do not sign-extend.
    for (; i < n; ++i) out[i] = b[i];
}

// Every unit is below 0x80, so packing them with saturation keeps them as they are.
void Narrow(const char16_t* in, std::size_t n, char* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = static_cast<char>(in[i]);
}

}  // namespace

bool AllAscii(std::u16string_view units) { return AllBelow0x80(units.data(), units.size()); }
bool IsAscii(std::string_view bytes) { return AllBelow0x80(bytes.data(), bytes.size()); }

TextRef TextRef::substr(Offset pos, Offset n) const {
    const Offset size = this->size();
    // pos is clamped into [0, size] and a negative n means to the end; e.g. size 10, pos 7, n 5
    // gives the 3 units from 7.
    pos = std::clamp<Offset>(pos, 0, size);
    n = n < 0 ? size - pos : std::min(n, size - pos);
    if (compact_) return Ascii(bytes_.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n)));
    return units_.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
}

void TextRef::appendTo(std::u16string& out) const {
    if (!compact_) {
        out.append(units_);
        return;
    }
    // Resized first so Widen writes straight into the string: appending "AB" to "x" resizes to 3
    // and widens into positions 1 and 2.
    const std::size_t at = out.size();
    out.resize(at + bytes_.size());
    Widen(bytes_.data(), bytes_.size(), out.data() + at);
}

std::u16string TextRef::toUnits() const {
    std::u16string out;
    appendTo(out);
    return out;
}

void TextRef::copyTo(char16_t* out) const {
    if (compact_) {
        Widen(bytes_.data(), bytes_.size(), out);
    } else {
        std::copy(units_.begin(), units_.end(), out);
    }
}

bool operator==(TextRef a, TextRef b) {
    if (a.size() != b.size()) return false;
    if (a.compact_ && b.compact_) return a.bytes_ == b.bytes_;
    if (!a.compact_ && !b.compact_) return a.units_ == b.units_;
    // Mixed forms compare each byte with its unit; the sizes already matched, so units[i] is in
    // range.
    const std::string_view bytes = a.compact_ ? a.bytes_ : b.bytes_;
    const std::u16string_view units = a.compact_ ? b.units_ : a.units_;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != units[i]) return false;
    }
    return true;
}

BoxText::BoxText(WideText units) {
    // A text with any unit of 0x80 or above stays wide, its buffer moved in; otherwise it is
    // narrowed into bytes and the units are dropped.
    if (!AllAscii(units)) {
        compact_ = false;
        // Room to grow: the first keystroke in a long text would otherwise pay for copying it.
        ReserveUnits(units, units.size() + 1);
        units_ = std::move(units);
        return;
    }
    // An empty text allocates nothing.
    if (units.empty()) return;
    reserve(units.size() + 1);
    Narrow(units.data(), units.size(), bytes_.MutableData());
    used_ = units.size();
}

BoxText::BoxText(std::u16string_view units) : BoxText(TextRef(units)) {}

BoxText::BoxText(TextRef text) {
    // A wide ref whose units are all ASCII is stored compact as well.
    if (text.isCompact() || AllAscii(text.units())) {
        reserve(static_cast<std::size_t>(text.size()));
        append(text);
        return;
    }
    compact_ = false;
    ReserveUnits(units_, text.units().size() + 1);
    units_.assign(text.units());
}

// Keeps the units as given, ASCII or not, without the check the constructor makes.
BoxText BoxText::Wide(WideText units) {
    BoxText t;
    t.compact_ = false;
    t.units_ = std::move(units);
    return t;
}

Text BoxText::takeBytes() {
    // Only a compact text has bytes to give; the Text is trimmed from its room to the used_ bytes,
    // and further at a zero byte.
    Text bytes = compact_ ? std::move(bytes_) : Text();
    // A Text ends before its first zero byte.
    bytes.Shrink(UpToZero(std::string_view(bytes.data(), used_)).size());
    used_ = 0;
    return bytes;
}

BoxText BoxText::FromAscii(Text bytes) {
    BoxText t;
    // The bytes are not checked, and all of them count as used.
    t.used_ = bytes.size();
    t.bytes_ = std::move(bytes);
    return t;
}

// Copies only the used_ bytes, not the room beyond them, so the copy has no headroom.
BoxText::BoxText(const BoxText& other) : compact_(other.compact_), units_(other.units_) {
    if (!compact_ || other.used_ == 0) return;
    bytes_ = Text::Uninitialized(other.used_);
    std::memcpy(bytes_.MutableData(), other.bytes_.data(), other.used_);
    used_ = other.used_;
}

BoxText& BoxText::operator=(const BoxText& other) {
    if (this != &other) *this = BoxText(other);
    return *this;
}

BoxText::BoxText(BoxText&& other) noexcept
    : compact_(std::exchange(other.compact_, true)),
      bytes_(std::move(other.bytes_)),
      used_(std::exchange(other.used_, 0)),
      units_(std::move(other.units_)) {
    // The source is left an empty compact text; clearing units_ keeps that from depending on what
    // a moved-from string holds.
    other.units_.clear();
}

BoxText& BoxText::operator=(BoxText&& other) noexcept {
    if (this == &other) return *this;
    compact_ = std::exchange(other.compact_, true);
    bytes_ = std::move(other.bytes_);
    // Reset as well: Text's move assignment swaps, which would leave other this object's old
    // buffer.
    other.bytes_ = Text();
    used_ = std::exchange(other.used_, 0);
    units_ = std::move(other.units_);
    other.units_.clear();
    return *this;
}

void BoxText::reserve(std::size_t units) {
    if (!compact_) {
        ReserveUnits(units_, units);
        return;
    }
    // bytes_.size() is the room, so only a need beyond it grows the buffer.
    if (units <= bytes_.size()) return;
    // Buffers of the core's allocator: a large one grows without a copy where the system
    // can remap it, so the first keystroke in a listing just taken over stays quick.
    bytes_.Grow(WithHeadroom(units));
}

void BoxText::widen(std::size_t room) {
    WideText units;
    // Room for at least the current text, so replace's ReserveUnits of the same total finds it
    // already there.
    ReserveUnits(units, std::max(room, used_));
    units.resize(used_);
    Widen(bytes_.data(), used_, units.data());
    units_ = std::move(units);
    bytes_ = Text();
    used_ = 0;
    compact_ = false;
}

bool BoxText::narrow() {
    if (compact_) return true;
    // A unit of 0x80 or above keeps the text wide; false tells the caller.
    if (!AllAscii(units_)) return false;
    BoxText bytes;
    // Built apart and moved in, which swaps in an empty units_ and frees the wide buffer.
    bytes.reserve(units_.size() + 1);
    Narrow(units_.data(), units_.size(), bytes.bytes_.MutableData());
    bytes.used_ = units_.size();
    *this = std::move(bytes);
    return true;
}

void BoxText::replace(Offset pos, Offset length, TextRef with) {
    const Offset size = this->size();
    // total is the size after the edit: size 10, pos 4, length 3 and 5 new units give 12.
    pos = std::clamp<Offset>(pos, 0, size);
    length = std::clamp<Offset>(length, 0, size - pos);
    const auto p = static_cast<std::size_t>(pos), len = static_cast<std::size_t>(length);
    const std::size_t n = static_cast<std::size_t>(with.size());
    const std::size_t total = static_cast<std::size_t>(size) - len + n;
    // A non-ASCII insertion turns a compact text wide first, with room for total.
    if (compact_ && !with.isCompact() && !AllAscii(with.units())) widen(total);
    if (!compact_) {
        ReserveUnits(units_, total);
        if (!with.isCompact()) {
            units_.replace(p, len, with.units());
            return;
        }
        // Room first, then the bytes widened into it.
        units_.replace(p, len, n, u'\0');
        with.copyTo(units_.data() + p);
        return;
    }
    if (total == 0) {  // an empty text holds no buffer
        *this = BoxText();
        return;
    }
    reserve(total);
    char* b = bytes_.MutableData();
    // The tail after the replaced range moves first, with memmove since the ranges may overlap:
    // used_ 10, p 4, len 3, n 5 moves bytes 7-9 to 9-11.
    if (n != len && used_ > p + len) std::memmove(b + p + n, b + p + len, used_ - p - len);
    if (with.isCompact()) {
        if (n != 0) std::memcpy(b + p, with.bytes().data(), n);  // an empty view may hold no pointer
    } else {
        // Past the check at the top, these units are all ASCII, so narrowing keeps each value.
        Narrow(with.units().data(), n, b + p);
    }
    used_ = total;
}

}  // namespace marvek

// The text of an edit box as it is stored: one byte per character while every character is
// ASCII, UTF-16 code units once any is not. Offsets count UTF-16 code units either way, which
// for ASCII are the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/alloc.h"
#include "core/text.h"
#include "editing/utf16.h"

namespace marvek {

// A view of a text in either form: ASCII bytes, or UTF-16 code units. Cheap to pass by value;
// valid while what it views is.
class TextRef {
public:
    constexpr TextRef() = default;
    constexpr TextRef(std::u16string_view units) : units_(units) {}
    TextRef(const std::u16string& units) : units_(units) {}
    TextRef(const WideText& units) : units_(units) {}
    constexpr TextRef(const char16_t* units) : units_(units) {}
    // Bytes below 0x80 only.
    static constexpr TextRef Ascii(std::string_view bytes) {
        TextRef r;
        r.bytes_ = bytes;
        r.compact_ = true;
        return r;
    }

    bool isCompact() const { return compact_; }
    // The bytes of a compact text; empty otherwise.
    std::string_view bytes() const { return bytes_; }
    // The code units of a wide text; empty otherwise.
    std::u16string_view units() const { return units_; }

    Offset size() const { return static_cast<Offset>(compact_ ? bytes_.size() : units_.size()); }
    bool empty() const { return size() == 0; }
    char16_t operator[](Offset i) const {
        return compact_ ? static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)])
                        : units_[static_cast<std::size_t>(i)];
    }
    // Clamped like std::string_view::substr, without throwing.
    TextRef substr(Offset pos, Offset n = -1) const;

    // The code units, as UTF-16 in either form.
    void appendTo(std::u16string& out) const;
    std::u16string toUnits() const;
    void copyTo(char16_t* out) const;

    friend bool operator==(TextRef a, TextRef b);

private:
    std::string_view bytes_;
    std::u16string_view units_;
    bool compact_ = false;
};

// Whether every unit, or every byte, is below 0x80.
bool AllAscii(std::u16string_view units);
bool IsAscii(std::string_view bytes);

// A box's text, owning its storage. Starts compact; widens to UTF-16 once, when an edit
// brings in a character beyond ASCII, and stays wide until the whole text is set anew or
// narrow() is asked for (undo asks for it when it takes back the edit that widened the text).
class BoxText {
public:
    BoxText() = default;
    // Takes the units over, or keeps them as bytes when all are ASCII.
    explicit BoxText(WideText units);
    explicit BoxText(std::u16string_view units);
    explicit BoxText(const std::u16string& units) : BoxText(std::u16string_view(units)) {}
    explicit BoxText(const char16_t* units) : BoxText(std::u16string_view(units)) {}
    explicit BoxText(TextRef text);
    // Kept as UTF-16 whatever it holds, as a text is once it has widened.
    static BoxText Wide(WideText units);
    static BoxText Wide(std::u16string_view units) { return Wide(WideText(units)); }
    // Takes the buffer over as it is, without a copy: every byte must be below 0x80.
    static BoxText FromAscii(Text bytes);

    BoxText(const BoxText& other);
    BoxText& operator=(const BoxText& other);
    // A text moved from is empty and compact.
    BoxText(BoxText&& other) noexcept;
    BoxText& operator=(BoxText&& other) noexcept;

    bool isCompact() const { return compact_; }
    std::string_view bytes() const { return {bytes_.data(), used_}; }
    std::u16string_view units() const { return units_; }
    TextRef view() const { return compact_ ? TextRef::Ascii(bytes()) : TextRef(units_); }
    operator TextRef() const { return view(); }

    Offset size() const { return compact_ ? static_cast<Offset>(used_) : Size(units_); }
    bool empty() const { return size() == 0; }
    char16_t operator[](Offset i) const {
        return compact_ ? static_cast<unsigned char>(bytes_.data()[i]) : units_[static_cast<std::size_t>(i)];
    }
    TextRef substr(Offset pos, Offset n = -1) const { return view().substr(pos, n); }
    std::u16string toUnits() const { return view().toUnits(); }

    // Replaces `length` units at `pos` (both clamped to the text), widening first when `with`
    // has a character beyond ASCII.
    void replace(Offset pos, Offset length, TextRef with);
    void append(TextRef with) { replace(size(), 0, with); }
    void insert(Offset pos, TextRef with) { replace(pos, 0, with); }
    // The bytes of a compact text up to its first zero byte, as a Text, in the text's own
    // buffer; the text is left empty.
    Text takeBytes();
    // Back to bytes when every character is ASCII; whether it is compact now.
    bool narrow();
    // Room for `units` without moving, in either form.
    void reserve(std::size_t units);
    // Whether the next edit that adds a unit finds room for it, as a text taken over whole
    // (a listing the core wrote) does not.
    bool hasRoom() const {
        return compact_ ? used_ == 0 || bytes_.size() > used_ : units_.empty() || units_.capacity() > units_.size();
    }
    // Whether room is best made ahead of the first edit: where the system grows a buffer of
    // megabytes by remapping it (Linux), that costs next to nothing. On Windows a compact
    // text's buffer grows within its reservation at the edit that needs it, which costs as
    // little; made in spare time, a refusal would end the program with nothing asked of it.
    bool wantsRoom() const {
#if defined(_WIN32)
        return false;
#else
        return !hasRoom();
#endif
    }

    friend bool operator==(const BoxText& a, const BoxText& b) { return a.view() == b.view(); }
    friend bool operator==(const BoxText& a, TextRef b) { return a.view() == b; }

private:
    void widen(std::size_t room);

    bool compact_ = true;
    Text bytes_;             // compact: a buffer of bytes_.size() bytes, the first used_ in use
    std::size_t used_ = 0;
    WideText units_;         // wide
};

}  // namespace marvek

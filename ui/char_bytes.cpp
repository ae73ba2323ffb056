/*
 * Maps between UTF-16 text and its code page 936 bytes as run maps, each run a shape of so many
 * units on one side to so many on the other, repeated a count of times. MapCharactersToBytes walks
 * a text's units and its encoded bytes in step and notes the first character that came out as '?'.
 * MapBytesToCharacters walks the bytes alone and notes the first lead byte with no valid trail
 * byte. MapPieces maps a hex listing's pieces to the bytes they decode to. All three feed their
 * shapes through Runs, which joins equal neighbouring shapes before they reach the RunMap.
 */
#include "ui/char_bytes.h"

#include "core/listing_check.h"

namespace marvek {
namespace {

// A high surrogate followed by a low one makes one character of two units.
constexpr bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// The first byte of a two-byte character of code page 936, and the bytes that may follow it.
constexpr bool IsLeadByte(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
// 0x7F and 0xFF are left out, so a lead byte followed by either is not taken as a pair.
constexpr bool IsTrailByte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// Adds runs to a map, joining runs of one shape into one call.
class Runs {
public:
    // The map is borrowed, not owned; it must outlive the Runs.
    explicit Runs(RunMap* map) : map_(map) {}
    // Flushing here hands the last pending run to the map when the Runs leaves scope;
    // MapCharactersToBytes ends its Runs in an inner block for this reason, before it may clear
    // the map.
    ~Runs() { flush(); }
    // A new shape first flushes the pending one. Example: add(1,1,5), add(1,1,3), add(2,2) gives
    // the map (1,1,8) at once and (2,2,1) at the next flush.
    void add(std::int64_t a, std::int64_t b, std::int64_t count = 1) {
        if (a != a_ || b != b_) {
            flush();
            a_ = a;
            b_ = b;
        }
        count_ += count;
    }
    // The count is reset, so a second flush, explicit and then from the destructor, adds nothing.
    void flush() {
        if (count_ > 0) map_->add(a_, b_, count_);
        count_ = 0;
    }

private:
    RunMap* map_;
    // With count_ at zero, the starting shape of -1 is never handed to the map.
    std::int64_t a_ = -1, b_ = -1, count_ = 0;
};

}  // namespace

// Shapes are (units, bytes). Both outputs are reset first, and on failure they are reset again, so
// false always leaves them empty.
bool MapCharactersToBytes(std::u16string_view units, std::string_view text, RunMap* map, Substitutions* subs) {
    *map = RunMap();
    *subs = Substitutions();
    const std::size_t n = units.size(), m = text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // i indexes units, p indexes bytes and chars counts characters, a surrogate pair as one.
    std::size_t i = 0, p = 0;
    std::int64_t chars = 0;
    bool ok = true;
    {
        Runs runs(map);
        while (i < n) {
            const char16_t c = units[i];
            if (c < 0x80) {
                // A stretch of ASCII: each character is its own byte.
                std::size_t k = i;
                while (k < n && units[k] < 0x80 && k - i < m - p && units[k] == bytes[p + (k - i)]) ++k;
                if (k == i) {
                    ok = p == m && c == 0;  // the bytes end where the text has a zero
                    break;
                }
                // The inner loop stops at the end of either side, at a non-ASCII unit, or at a
                // unit that differs from its byte. Any units after a terminating zero are left
                // unmapped.
                runs.add(1, 1, static_cast<std::int64_t>(k - i));
                chars += static_cast<std::int64_t>(k - i);
                p += k - i;
                i = k;
                continue;
            }
            std::size_t length = 1;
            char32_t code = c;
            if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(units[i + 1])) {
                length = 2;
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            }
            if (p >= m) {
                ok = false;
                break;
            }
            std::size_t byteCount = 1;
            // A lead byte only needs some byte after it; that byte is not checked against the
            // trail range.
            if (IsLeadByte(bytes[p])) {
                byteCount = 2;
                if (p + 1 >= m) {
                    ok = false;
                    break;
                }
            } else if (bytes[p] == '?') {
                // count counts every '?', but only the first one's code point, character index and
                // unit index are kept.
                if (subs->count++ == 0) {
                    subs->first = code;
                    subs->firstChar = chars;
                    subs->firstUnit = static_cast<std::int64_t>(i);
                }
            } else if (bytes[p] < 0x80) {  // a character that came out as nothing
                ok = false;
                break;
            }
            // Each non-ASCII character is a run of its own shape, for example a pair written as
            // '?' is (2,1).
            runs.add(static_cast<std::int64_t>(length), static_cast<std::int64_t>(byteCount));
            ++chars;
            i += length;
            p += byteCount;
        }
    }
    // Bytes left over after the last unit also fail.
    if (ok && p != m) ok = false;
    if (!ok) {
        *map = RunMap();
        *subs = Substitutions();
    }
    return ok;
}

// Never fails. Shapes are (bytes, characters): ASCII stretches as (1,1) runs, valid pairs as
// (2,1).
RunMap MapBytesToCharacters(std::string_view text, UnshownBytes* unshown) {
    RunMap map;
    *unshown = UnshownBytes();
    const std::size_t m = text.size();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    Runs runs(&map);
    std::int64_t chars = 0;
    for (std::size_t p = 0; p < m;) {
        if (bytes[p] < 0x80) {
            std::size_t k = p + 1;
            while (k < m && bytes[k] < 0x80) ++k;
            runs.add(1, 1, static_cast<std::int64_t>(k - p));
            chars += static_cast<std::int64_t>(k - p);
            p = k;
            continue;
        }
        if (IsLeadByte(bytes[p])) {
            if (p + 1 < m && IsTrailByte(bytes[p + 1])) {
                runs.add(2, 1);
                ++chars;
                p += 2;
                continue;
            }
            // A lead byte at the end, or followed by a non-trail byte, is noted and then falls
            // through to be one character of one byte.
            if (unshown->count++ == 0) {
                unshown->first = bytes[p];
                unshown->firstByte = static_cast<std::int64_t>(p);
                unshown->firstChar = chars;
            }
        }
        runs.add(1, 1);  // 80 and FF are characters of one byte
        ++chars;
        ++p;
    }
    // Flushing before the return puts every run in the map that is returned; the destructor's
    // flush then finds nothing.
    runs.flush();
    return map;
}

// Shapes are (listing characters, 1): each piece decodes to one byte, and at most decoded pieces
// are mapped.
RunMap MapPieces(std::string_view listing, std::int64_t decoded, bool allPairs) {
    RunMap map;
    const auto n = static_cast<std::int64_t>(listing.size());
    if (decoded <= 0 || n == 0) return map;
    if (allPairs) {
        // Every piece is "XY" and its space, the last perhaps without the space.
        const std::int64_t full = std::min(decoded, n / 3);
        map.add(3, 1, full);
        if (full < decoded && 3 * full < n) map.add(n - 3 * full, 1);
        return map;
    }
    Runs runs(&map);
    std::size_t start = 0;
    // Stops at decoded pieces or at the end of the listing, whichever comes first.
    for (std::int64_t k = 0; k < decoded && start < listing.size(); ++k) {
        const std::size_t next = PieceAt(listing, start).next;
        runs.add(static_cast<std::int64_t>(next - start), 1);
        start = next;
    }
    runs.flush();
    return map;
}

}  // namespace marvek

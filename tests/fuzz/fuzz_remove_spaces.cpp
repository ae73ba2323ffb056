// RemoveSpaces on every path and in every code page against the reference: it never grows a
// text, and in the double-byte code pages a second pass changes nothing, and walked by the
// code page's units the result has no space, no ideographic space and no unfinished unit; a
// 0x20 may stay only as the second byte of a two-byte unit. In GB18030 and UTF-8 the bytes on
// either side of a removed space may join into a unit (E3 80 20 80 leaves E3 80 80, an
// ideographic space), which a second pass then removes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/code_paths.h"
#include "core/remove_spaces.h"
#include "fuzz_check.h"
#include "reference.h"

using namespace marvek;

namespace {

// Whether any unit of t is one that RemoveSpaces drops.
bool HasDroppableUnit(std::string_view t, const CodePageInfo& cp) {
    for (std::size_t i = 0; i < t.size();) {
        const auto b = static_cast<std::uint8_t>(t[i]);
        if (!StartsTwoByteUnit(cp.stepping, b)) {
            if (b == 0x20) return true;
            ++i;
        } else if (i + 1 == t.size()) {
            return true;  // unfinished unit
        } else {
            if (t.substr(i, 2) == cp.space.view()) return true;
            i += 2;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Text text(input);
    const std::string before(text.view());
    for (const CodePageInfo& cp : kCodePages) {
        const Text expected = reference::RemoveSpaces(text, cp.id);
        for (Path path : testing::AvailablePaths()) {
            const char* name = testing::PathName(path);
            const Text result = RemoveSpacesOn(path, text, cp.id);
            MARVEK_FUZZ_CHECK(result == expected, input, name);
            MARVEK_FUZZ_CHECK(result.size() <= text.size(), input, name);
            MARVEK_FUZZ_CHECK(!fuzz::HoldsZeroByte(result), input, name);
            if (!IsDoubleByte(cp.stepping)) continue;
            MARVEK_FUZZ_CHECK(!HasDroppableUnit(result.view(), cp), input, name);
            for (Path again : testing::AvailablePaths()) {
                MARVEK_FUZZ_CHECK(RemoveSpacesOn(again, result, cp.id) == result, input, testing::PathName(again));
            }
        }
    }
    MARVEK_FUZZ_CHECK(text.view() == before, input, "-");
    return 0;
}

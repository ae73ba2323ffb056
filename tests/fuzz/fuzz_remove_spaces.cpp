// RemoveSpaces on every path against the reference: it never grows a text, a second pass
// changes nothing, and walked by units the result has no space, no full-width space and no
// unfinished unit; a 0x20 may stay only as the second byte of a two-byte unit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/paths.h"
#include "core/remove_spaces.h"
#include "fuzz_check.h"
#include "reference.h"

using namespace marvek;

namespace {

// Whether any unit of t is one that RemoveSpaces drops.
bool HasDroppableUnit(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto b = static_cast<std::uint8_t>(t[i]);
        if (b < 0x80) {
            if (b == 0x20) return true;
            ++i;
        } else if (i + 1 == t.size()) {
            return true;  // unfinished unit
        } else {
            if (b == 0xA1 && static_cast<std::uint8_t>(t[i + 1]) == 0xA1) return true;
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
    const Text expected = reference::RemoveSpaces(text);

    for (Path path : testing::AvailablePaths()) {
        const char* name = testing::PathName(path);
        const Text result = RemoveSpacesOn(path, text);
        MARVEK_FUZZ_CHECK(result == expected, input, name);
        MARVEK_FUZZ_CHECK(result.size() <= text.size(), input, name);
        MARVEK_FUZZ_CHECK(!fuzz::HoldsZeroByte(result), input, name);
        MARVEK_FUZZ_CHECK(!HasDroppableUnit(result.view()), input, name);
        for (Path again : testing::AvailablePaths()) {
            MARVEK_FUZZ_CHECK(RemoveSpacesOn(again, result) == result, input, testing::PathName(again));
        }
    }
    MARVEK_FUZZ_CHECK(text.view() == before, input, "-");
    return 0;
}

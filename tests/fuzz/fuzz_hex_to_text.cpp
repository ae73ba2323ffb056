// HexToText on every path and in every code page against the reference, on any bytes at all: the decoder takes
// every input and gives at most one byte per piece, never a zero byte. CheckListing, which
// cuts the same pieces, agrees with its plain count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hex_to_text.h"
#include "core/listing_check.h"
#include "core/code_paths.h"
#include "fuzz_check.h"
#include "reference.h"
#include "rule_ops.h"

using namespace marvek;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Text listing(input);
    const std::string before(listing.view());
    for (const CodePageInfo& cp : kCodePages) {
        const Text expected = reference::HexToText(listing, cp.id);
        const std::size_t pieces = SplitAtSpaces(listing, cp.stepping).size();
        for (Path path : testing::AvailablePaths()) {
            const char* name = testing::PathName(path);
            const Text text = HexToTextOn(path, listing, cp.id);
            MARVEK_FUZZ_CHECK(text == expected, input, name);
            MARVEK_FUZZ_CHECK(!fuzz::HoldsZeroByte(text), input, name);
            MARVEK_FUZZ_CHECK(text.size() <= pieces, input, name);
            const ListingCheck check = CheckListingOn(path, listing, cp.id);
            MARVEK_FUZZ_CHECK(check == reference::CheckListing(listing, cp.id), input, name);
            MARVEK_FUZZ_CHECK(check.pieces == static_cast<std::int64_t>(pieces), input, name);
        }
    }
    MARVEK_FUZZ_CHECK(listing.view() == before, input, "-");
    return 0;
}

// TextToHex on every path against the reference; the listing is three bytes per byte of
// the text, in the one format, and decodes back to the text on every path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hex_to_text.h"
#include "core/code_paths.h"
#include "core/text_to_hex.h"
#include "fuzz_check.h"
#include "reference.h"

using namespace marvek;

// libFuzzer calls this once per input; returning 0 keeps the input eligible for the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Text text(input);
    // Text keeps only the bytes before the input's first zero byte.
    MARVEK_FUZZ_CHECK(text.view() == fuzz::TextPart(input), input, "-");
    // A copy, so the last check can confirm that no conversion changed the text.
    const std::string before(text.view());
    const Text expected = reference::TextToHex(text);

    for (Path path : testing::AvailablePaths()) {
        const char* name = testing::PathName(path);
        const Text listing = TextToHexOn(path, text);
        MARVEK_FUZZ_CHECK(listing == expected, input, name);
        MARVEK_FUZZ_CHECK(listing.size() == 3 * text.size(), input, name);
        MARVEK_FUZZ_CHECK(!fuzz::HoldsZeroByte(listing), input, name);
        static constexpr char kDigits[] = "0123456789ABCDEF";
        const std::string_view l = listing.view();
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto b = static_cast<std::uint8_t>(text.view()[k]);
            // Each byte is written as two uppercase hex digits and a space. For example, 0x4A
            // gives '4' (0x4A >> 4), 'A' (0x4A & 15 = 10) and ' '.
            MARVEK_FUZZ_CHECK(l[3 * k] == kDigits[b >> 4] && l[3 * k + 1] == kDigits[b & 15] && l[3 * k + 2] == ' ',
                              input, name);
        }
        for (Path back : testing::AvailablePaths()) {
            // Whichever path made the listing, every path must decode it in code page 936 back to
            // the original text.
            MARVEK_FUZZ_CHECK(HexToTextOn(back, listing, CodePageId::k936) == text, input, testing::PathName(back));
        }
    }
    MARVEK_FUZZ_CHECK(text.view() == before, input, "-");
    return 0;
}

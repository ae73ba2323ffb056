// The byte forms from the command line, for the checks that take them to a compiler and to
// Python: "write FORM" writes the bytes on stdin in that form (c-array, c-string, url, hex);
// "read" reads the text on stdin (UTF-8) and writes its listing, or the problem's number and
// place and exits with 1.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "window/byte_forms.h"
#include "window/code_page.h"

int main(int argc, char** argv) {
    using namespace marvek;
#ifdef _WIN32
    std::freopen(nullptr, "rb", stdin);
    std::freopen(nullptr, "wb", stdout);
#endif
    const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "write" && argc > 2) {
        const std::string form = argv[2];
        const ByteForm f = form == "c-array" ? ByteForm::kCArray
                           : form == "c-string" ? ByteForm::kCString
                           : form == "url"      ? ByteForm::kUrl
                                                : ByteForm::kHex;
        std::cout << WriteByteForm(f, in);
        return 0;
    }
    if (verb == "read") {
        const ByteReading r = ReadBytes(Utf8ToUtf16(in));
        if (r.problem != ReadProblem::kNone) {
            std::cout << "problem " << static_cast<int>(r.problem) << " at " << r.line << ":" << r.column << "\n";
            return 1;
        }
        std::cout << ListingOf(r.bytes) << "\n";
        return 0;
    }
    std::cerr << "usage: byte_forms_tool write c-array|c-string|url|hex < bytes, or read < text\n";
    return 2;
}

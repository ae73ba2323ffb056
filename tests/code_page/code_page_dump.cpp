// Writes the code-page boundary's tables to a file, so that those of the Windows build and of
// the Linux build can be compared byte for byte, for each code page offered after a line
// "code page NNN":
//   U+XXXX HH [HH]          the bytes of each code point of the basic plane, as one text
//   HH [HH] U+XXXX ...      the UTF-16 units of each one- and two-byte text (no zero byte),
//                           undecodable ones included
// and for GB18030 and UTF-8, whose characters reach beyond the basic plane, also
//   U+XXXXXX HH HH HH HH U+XXXX U+XXXX   the bytes of each code point above it, as a pair of
//                           units, and the units those bytes decode to
// Usage: code_page_dump FILE
#include <cstdio>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/text.h"

#ifdef _WIN32
#include "win32/code_page_win32.h"
using PlatformCodePage = marvek::CodePageWin32;
#else
#include "qt/code_page.h"
using PlatformCodePage = marvek::QtCodePage;
#endif

namespace {

void PutBytes(std::string& line, std::string_view bytes) {
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
        line += hex;
    }
}

void PutUnit(std::string& line, char16_t unit) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(unit));
    line += hex;
}

void DecodeLine(std::string& out, const marvek::CodePageTable& table, std::string_view bytes) {
    std::string line;
    PutBytes(line, bytes);
    for (const char16_t u : table.decode(bytes)) {
        line += ' ';
        PutUnit(line, u);
    }
    out += line;
    out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: code_page_dump FILE\n");
        return 2;
    }
    std::string out;
    out.reserve(std::size_t{16} << 20);
    const PlatformCodePage codePage;
    for (const marvek::CodePageInfo& info : marvek::kCodePages) {
        const marvek::CodePageTable& table = codePage.table(info.id);
        out += "code page " + std::to_string(info.number) + "\n";
        for (char32_t c = 0; c < 0x10000; ++c) {
            std::string line;
            const char16_t unit = static_cast<char16_t>(c);
            PutUnit(line, unit);
            const marvek::Text bytes = table.encode(std::u16string_view(&unit, 1));
            if (!bytes.empty()) line += ' ';
            PutBytes(line, bytes.view());
            out += line;
            out += '\n';
        }
        for (int a = 1; a < 0x100; ++a) {
            const char one[] = {static_cast<char>(a)};
            DecodeLine(out, table, std::string_view(one, 1));
        }
        for (int a = 1; a < 0x100; ++a) {
            for (int b = 1; b < 0x100; ++b) {
                const char two[] = {static_cast<char>(a), static_cast<char>(b)};
                DecodeLine(out, table, std::string_view(two, 2));
            }
        }
        if (!info.ownConverter()) continue;
        for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
            const char16_t pair[] = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                     static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
            char hex[12];
            std::snprintf(hex, sizeof hex, "U+%06X ", static_cast<unsigned>(c));
            out += hex;
            DecodeLine(out, table, table.encode(std::u16string_view(pair, 2)).view());
        }
    }
    // Binary, so that Windows writes the same line ends as Linux.
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

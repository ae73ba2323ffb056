#include "win32/code_page_win32.h"

#include <windows.h>

#include <memory>
#include <new>

namespace marvek {
namespace {

// Taken from the platform's converter by the code page's number, one character at a time.
// No best-fit mappings: a best fit would silently turn a character into another (∞ into 8, é
// into e), and the bytes shown must be those of the character itself; where the converter has
// only its default character, a question mark stands.
std::unique_ptr<CodePageTable> MakeTable(CodePageId id) {
    const UINT number = static_cast<UINT>(id);
    return std::make_unique<PlatformTable>(
        id,
        [number](char16_t unit, char* out) {
            const wchar_t wide = static_cast<wchar_t>(unit);
            BOOL usedDefault = FALSE;
            const int n = WideCharToMultiByte(number, WC_NO_BEST_FIT_CHARS, &wide, 1, out, 8, nullptr, &usedDefault);
            return usedDefault ? 0 : n;
        },
        [number](std::string_view bytes, std::u16string& out) {
            wchar_t wide[4];
            const int n = MultiByteToWideChar(number, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 4);
            if (n == 0 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
            out.append(reinterpret_cast<const char16_t*>(wide), static_cast<std::size_t>(n));
        });
}

const CodePageTables& Tables() {
    static const CodePageTables tables(MakeTable);
    return tables;
}

}  // namespace

const CodePageTable& CodePageWin32::table(CodePageId id) const { return Tables()[id]; }

}  // namespace marvek

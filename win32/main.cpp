// The entry point: the program's start, its message loop, and its end.
#include <windows.h>

#include "win32/shell.h"
#include "words/language.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Marvek's words follow the user's UI language, as the system's own programs do.
    marvek::SetCurrentLanguage(marvek::LanguageOfWindowsLangId(GetUserDefaultUILanguage()));
    marvek::UseWin32Shell();
    marvek::ProgramMain(marvek::MainWindowDescription());
    // The framework's exit step, then the code the quit message carried.
    const std::int32_t code = marvek::QuitCode();
    marvek::EndProgram(code);
    return code;
}

// What a screen reader hears of a push button: the system's own object for it, named after what
// the button does instead of after its caption, whose arrows and "==" read as noise. Readers
// that honour the name annotation need none of this; Wine's object does not, so the button's
// client object itself answers with the name.
#pragma once

#include <windows.h>

#include <string>

namespace marvek {

// From now on the button's client object gives `name`; the rest is the system's. False when
// the button cannot be subclassed.
bool NameButtonForReaders(HWND button, std::wstring name);

}  // namespace marvek

// Reads Marvek's window as a screen reader does, from another process under Wine: each control
// through AccessibleObjectFromWindow, and the events the window raises through an out-of-context
// WinEvent hook. Writes one JSON object per line, UTF-8, to stdout.
//     accessibility_probe controls          each child window: its client object, and the caret
//                                           object of an edit box
//     accessibility_probe events STOPFILE   every event of the program's process until STOPFILE
//                                           exists (a minute at most); "ready" once hooked
//     accessibility_probe set ID TEXT       gives the control ID a new value, as a reader's
//                                           user may; prints the result
//     accessibility_probe readonly ID 1|0   makes edit box ID read-only or editable again, as a
//                                           program may (EM_SETREADONLY)
//     accessibility_probe value ID          reads the value of control ID; prints its length
//                                           and how long the read took
//     accessibility_probe lines ID          the lines of edit box ID as readers of an edit ask
//                                           for them: start, length, place, and back
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* s, std::size_t n) {
    if (n == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), out.data(), bytes, nullptr, nullptr);
    return out;
}

// A JSON string of UTF-16 text.
std::string Quoted(const wchar_t* s, std::size_t n) {
    std::string out = "\"";
    for (char c : Utf8(s, n)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A BSTR property as JSON: its text, or null with the failing HRESULT beside it in `errors`.
template <typename Get>
std::string Text(const char* what, Get get, std::string* errors) {
    BSTR b = nullptr;
    const HRESULT hr = get(&b);
    if (hr != S_OK || !b) {
        char e[64];
        std::snprintf(e, sizeof e, "%s\"%s\": \"0x%08lx\"", errors->empty() ? "" : ", ", what, static_cast<unsigned long>(hr));
        *errors += e;
        if (b) SysFreeString(b);
        return "null";
    }
    std::string s = Quoted(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

std::string ClassOf(HWND hwnd) {
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return Quoted(name, std::wcslen(name));
}

// Role, name, value, description, state and screen rectangle of an object, as JSON fields.
std::string Describe(IAccessible* acc) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    std::string errors, out;
    VARIANT v;
    VariantInit(&v);
    char buf[160];
    if (acc->get_accRole(self, &v) == S_OK && v.vt == VT_I4) {
        std::snprintf(buf, sizeof buf, "\"role\": %ld", static_cast<long>(v.lVal));
    } else {
        std::snprintf(buf, sizeof buf, "\"role\": null");
    }
    out += buf;
    VariantClear(&v);
    out += ", \"name\": " + Text("name", [&](BSTR* b) { return acc->get_accName(self, b); }, &errors);
    out += ", \"value\": " + Text("value", [&](BSTR* b) { return acc->get_accValue(self, b); }, &errors);
    out += ", \"description\": " + Text("description", [&](BSTR* b) { return acc->get_accDescription(self, b); }, &errors);
    if (acc->get_accState(self, &v) == S_OK && v.vt == VT_I4) {
        std::snprintf(buf, sizeof buf, ", \"state\": %ld", static_cast<long>(v.lVal));
    } else {
        std::snprintf(buf, sizeof buf, ", \"state\": null");
    }
    out += buf;
    VariantClear(&v);
    long x = 0, y = 0, w = 0, h = 0;
    const HRESULT hr = acc->accLocation(&x, &y, &w, &h, self);
    if (hr == S_OK) {
        std::snprintf(buf, sizeof buf, ", \"location\": [%ld, %ld, %ld, %ld]", x, y, w, h);
    } else {
        std::snprintf(buf, sizeof buf, ", \"location\": null, \"location_error\": \"0x%08lx\"", static_cast<unsigned long>(hr));
    }
    out += buf;
    long children = -1;
    if (acc->get_accChildCount(&children) == S_OK) {
        std::snprintf(buf, sizeof buf, ", \"children\": %ld", children);
        out += buf;
    }
    return out + ", \"errors\": {" + errors + "}";
}

std::string ObjectOf(HWND hwnd, LONG id) {
    IAccessible* acc = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(id), __uuidof(IAccessible), reinterpret_cast<void**>(&acc));
    if (hr != S_OK || !acc) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "{\"error\": \"0x%08lx\"}", static_cast<unsigned long>(hr));
        return buf;
    }
    std::string s = "{" + Describe(acc) + "}";
    acc->Release();
    return s;
}

HWND MainWindow() { return FindWindowW(L"MarvekMainWindow", nullptr); }

int Controls() {
    HWND window = MainWindow();
    if (!window) {
        std::fputs("no Marvek window\n", stderr);
        return 1;
    }
    std::printf("{\"window\": %s}\n", ObjectOf(window, OBJID_CLIENT).c_str());
    // The focus and the caret of the program's thread; GetFocus would give this thread's.
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(window, &origin);
        std::printf("{\"class\": %s, \"id\": %d, \"at\": [%ld, %ld], \"focused\": %s, \"client\": %s", ClassOf(child).c_str(),
                    GetDlgCtrlID(child), origin.x, origin.y, gui.hwndFocus == child ? "true" : "false",
                    ObjectOf(child, OBJID_CLIENT).c_str());
        // The selection of an edit box, as readers ask the platform's edit for it.
        if (std::strcmp(ClassOf(child).c_str(), "\"MarvekEditBox\"") == 0) {
            const auto packed = static_cast<DWORD>(SendMessageW(child, EM_GETSEL, 0, 0));
            std::printf(", \"selection\": [%u, %u]", static_cast<unsigned>(LOWORD(packed)), static_cast<unsigned>(HIWORD(packed)));
        }
        // The caret object is the system's, and belongs to the window that owns the caret.
        if (gui.hwndCaret == child) {
            std::printf(", \"caret\": %s, \"caret_rect\": [%ld, %ld, %ld, %ld]", ObjectOf(child, OBJID_CARET).c_str(),
                        gui.rcCaret.left, gui.rcCaret.top, gui.rcCaret.right, gui.rcCaret.bottom);
        }
        std::printf("}\n");
    }
    return 0;
}

int SetValue(int id, const wchar_t* text) {
    HWND window = MainWindow();
    HWND control = window ? GetDlgItem(window, id) : nullptr;
    if (!control) {
        std::fputs("no such control\n", stderr);
        return 1;
    }
    IAccessible* acc = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&acc));
    if (hr == S_OK && acc) {
        BSTR value = SysAllocString(text);
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        hr = acc->put_accValue(self, value);
        SysFreeString(value);
        acc->Release();
    }
    std::printf("{\"result\": \"0x%08lx\"}\n", static_cast<unsigned long>(hr));
    return 0;
}

int ReadValue(int id) {
    HWND window = MainWindow();
    HWND control = window ? GetDlgItem(window, id) : nullptr;
    IAccessible* acc = nullptr;
    if (!control || AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                               reinterpret_cast<void**>(&acc)) != S_OK) {
        std::fputs("no such control\n", stderr);
        return 1;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    BSTR value = nullptr;
    const HRESULT hr = acc->get_accValue(self, &value);
    QueryPerformanceCounter(&t1);
    std::printf("{\"result\": \"0x%08lx\", \"length\": %u, \"ms\": %.1f}\n", static_cast<unsigned long>(hr),
                value ? SysStringLen(value) : 0u, 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart));
    SysFreeString(value);
    acc->Release();
    return 0;
}

int Lines(int id) {
    HWND window = MainWindow();
    HWND box = window ? GetDlgItem(window, id) : nullptr;
    if (!box) {
        std::fputs("no such control\n", stderr);
        return 1;
    }
    const auto count = static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    std::printf("{\"count\": %d, \"caret_line\": %d, \"line_index\": %d, \"length_left\": %d}\n", count,
                static_cast<int>(SendMessageW(box, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)),
                static_cast<int>(SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(-1), 0)),
                static_cast<int>(SendMessageW(box, EM_LINELENGTH, static_cast<WPARAM>(-1), 0)));
    for (int line = 0; line < count; ++line) {
        const auto start = static_cast<int>(SendMessageW(box, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        const auto length = static_cast<int>(SendMessageW(box, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
        const auto at = static_cast<DWORD>(SendMessageW(box, EM_POSFROMCHAR, static_cast<WPARAM>(start), 0));
        const auto back = static_cast<DWORD>(SendMessageW(box, EM_CHARFROMPOS, 0, at));
        std::printf("{\"line\": %d, \"start\": %d, \"length\": %d, \"at\": [%d, %d], \"back\": [%u, %u]}\n", line, start, length,
                    static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)), static_cast<unsigned>(LOWORD(back)),
                    static_cast<unsigned>(HIWORD(back)));
    }
    return 0;
}

// ---- events ----

// Asking the object crosses to the program and back, and events that arrive meanwhile are
// handled inside that call: each event is written as it comes, with its number, and what the
// object said on a second line with the same number.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    static long count = 0;
    const long seq = ++count;
    std::printf("{\"seq\": %ld, \"event\": %lu, \"class\": %s, \"id\": %d, \"object\": %ld, \"child\": %ld}\n", seq,
                static_cast<unsigned long>(event), hwnd ? ClassOf(hwnd).c_str() : "null", hwnd ? GetDlgCtrlID(hwnd) : 0,
                static_cast<long>(object), static_cast<long>(child));
    std::fflush(stdout);
    // What a reader would say on the event: the object's name, value and state.
    if (event != EVENT_OBJECT_VALUECHANGE && event != EVENT_OBJECT_FOCUS && event != EVENT_OBJECT_TEXTSELECTIONCHANGED &&
        !(event == EVENT_OBJECT_LOCATIONCHANGE && object == OBJID_CARET)) {
        return;
    }
    IAccessible* acc = nullptr;
    VARIANT v;
    VariantInit(&v);
    if (AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc, &v) == S_OK && acc) {
        std::printf("{\"seq\": %ld, \"said\": {%s}}\n", seq, Describe(acc).c_str());
        std::fflush(stdout);
        acc->Release();
    }
    VariantClear(&v);
}

int Events(const char* stopFile) {
    HWND window = MainWindow();
    if (!window) {
        std::fputs("no Marvek window\n", stderr);
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &OnEvent, pid, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        std::fputs("SetWinEventHook failed\n", stderr);
        return 1;
    }
    std::printf("{\"ready\": true}\n");
    std::fflush(stdout);
    const ULONGLONG until = GetTickCount64() + 60000;
    while (GetTickCount64() < until && GetFileAttributesA(stopFile) == INVALID_FILE_ATTRIBUTES) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnhookWinEvent(hook);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CoInitialize(nullptr);
    int rc = 2;
    if (argc == 2 && std::strcmp(argv[1], "controls") == 0) {
        rc = Controls();
    } else if (argc == 3 && std::strcmp(argv[1], "events") == 0) {
        rc = Events(argv[2]);
    } else if (argc == 4 && std::strcmp(argv[1], "readonly") == 0) {
        HWND window = MainWindow();
        HWND box = window ? GetDlgItem(window, std::atoi(argv[2])) : nullptr;
        rc = box && SendMessageW(box, EM_SETREADONLY, std::atoi(argv[3]) != 0, 0) ? 0 : 1;
    } else if (argc == 3 && std::strcmp(argv[1], "lines") == 0) {
        rc = Lines(std::atoi(argv[2]));
    } else if (argc == 3 && std::strcmp(argv[1], "value") == 0) {
        rc = ReadValue(std::atoi(argv[2]));
    } else if (argc == 4 && std::strcmp(argv[1], "set") == 0) {
        // The text as typed, not through the narrow code page.
        int n = 0;
        LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
        rc = wide && n == 4 ? SetValue(std::atoi(argv[2]), wide[3]) : 2;
        LocalFree(wide);
    } else {
        std::fputs("usage: accessibility_probe controls | events STOPFILE | set ID TEXT | readonly ID 1|0 | value ID | lines ID\n", stderr);
    }
    CoUninitialize();
    return rc;
}

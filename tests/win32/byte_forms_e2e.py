#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox: 复制为 and 粘贴字节 in 编辑框2's context menu by keys
alone. 欢迎光临A converted by 按钮1; Shift+F10, the submenu's access key Y and each form's (A, S,
U, H) put the listing on the clipboard in each form, read back with xclip; a selection cut inside
pieces copies them whole. Then a C array, a C string, percent-encoding and continuous hex on the
clipboard, Shift+F10 and B, each give D6 D0 41 in place of the listing, 按钮2 gives 中A and one
Ctrl+Z takes the paste back; "hello world" leaves the box and the clipboard as they were, and the
status bar (read by the window probe) says why. Set MARVEK_E2E_SHOT=path.png to keep a screenshot
of the open submenu (path-copy-as.png).
    byte_forms_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, get_clipboard, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import BOX, BUTTON, WINE, Session, close_window, end_wine, open_window, prepare_prefix, wine_env  # noqa: E402
import catalog  # noqa: E402

EXE, PROBE = (os.path.abspath(a) for a in sys.argv[1:3])

WELCOME_LISTING = "BB B6 D3 AD B9 E2 C1 D9 41 "
COPIES = [
    ("a", "{ 0xBB, 0xB6, 0xD3, 0xAD, 0xB9, 0xE2, 0xC1, 0xD9, 0x41 }"),
    ("s", '"\\xBB\\xB6\\xD3\\xAD\\xB9\\xE2\\xC1\\xD9" "A"'),
    ("u", "%BB%B6%D3%AD%B9%E2%C1%D9A"),
    ("h", "BBB6D3ADB9E2C1D941"),
]
# Wine reports English as the UI language of C.UTF-8, the tests' locale: the window speaks it.
LANGUAGE = "en"
PASTES = ["{0xd6, 0xd0, 0x41}", '"\\xD6\\xD0" "A"', "%D6%D0A", "D6D041"]


def status(env):
    return x11.call([WINE, PROBE, "status"], env=env, capture_output=True, timeout=30).stdout.decode()


def clipboard_becomes(s, what, want):
    check_until(what, lambda: get_clipboard(s.env, timeout=20) == want, lambda: repr(get_clipboard(s.env)), timeout=20)


def main():
    base = start_xvfb()
    start_openbox(base)
    env = wine_env(base)
    try:
        prepare_prefix(env)
        app, dpy, wid = open_window(env, EXE)
        s = Session(env, dpy, wid)
        s.paste_into(1, "欢迎光临A")
        s.click(BUTTON[1])
        got = s.read(2)
        check("按钮1 lists 欢迎光临A", got == WELCOME_LISTING, repr(got))

        for form_key, want in COPIES:
            s.put_clipboard("\x01unread")
            s.click(BOX[2])
            s.keys("ctrl+End")
            s.keys("shift+F10")
            s.keys("y")
            if form_key == "a" and os.environ.get("MARVEK_E2E_SHOT"):
                path = scratch("copy-as.png")
                run(["import", "-window", "root", path], env)
                shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", "-copy-as.png"))
            s.keys(form_key)
            clipboard_becomes(s, f"Shift+F10, Y, {form_key.upper()} copies {want}", want)
        copied = catalog.text("notice.copied.hex_run", LANGUAGE, "9")
        check_until("the status bar tells what was copied", lambda: status(env) == copied, lambda: repr(status(env)),
                    timeout=10)

        # "B B6 D" selected: the pieces it cuts are taken whole.
        s.put_clipboard("\x01unread")
        s.click(BOX[2])
        s.keys("ctrl+Home", "Right", *["shift+Right"] * 6)
        s.keys("shift+F10")
        s.keys("y")
        s.keys("h")
        clipboard_becomes(s, "a selection that cuts pieces copies them whole", "BBB6D3")

        for text in PASTES:
            s.put_clipboard(text)
            s.click(BOX[2])
            s.keys("ctrl+a")
            s.keys("shift+F10")
            s.keys("b")
            got = s.read(2)
            check(f"粘贴字节 of {text} gives D6 D0 41", got == "D6 D0 41 ", repr(got))
            s.click(BUTTON[2])
            got = s.read(3)
            check("and 按钮2 gives 中A", got == "中A", repr(got))
            s.click(BOX[2])
            s.keys("ctrl+End", "ctrl+z")
            got = s.read(2)
            check("one Ctrl+Z takes the paste back", got == WELCOME_LISTING, repr(got))

        s.put_clipboard("hello world")
        s.click(BOX[2])
        s.keys("ctrl+End")
        s.keys("shift+F10")
        s.keys("b")
        no_form = catalog.text("notice.paste_bytes.no_form", LANGUAGE)
        check_until("粘贴字节 of hello world says why in the status bar", lambda: status(env) == no_form,
                    lambda: repr(status(env)), timeout=10)
        check("and leaves the clipboard as it was", get_clipboard(env) == "hello world", repr(get_clipboard(env)))
        got = s.read(2)
        check("and 编辑框2", got == WELCOME_LISTING, repr(got))

        code = close_window(app, dpy, wid)
        check("closing the window ends the process with exit code 0", code == 0, f"exit code {code}")
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

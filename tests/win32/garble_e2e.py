#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox, 乱码还原 as a person meets it: a garbled text pasted
through the X clipboard into 编辑框1, the context menu from Shift+F10, Up twice to 乱码还原, Right
into its submenu and Return on the first candidate. 编辑框2 then holds the text's bytes in the
code page it was wrongly read in, 编辑框3 the recovered text, and the status bar names both code
pages; for 锟斤拷 the submenu offers nothing to choose. Boxes read back through Ctrl+A, Ctrl+C
and the X clipboard, the status bar by the window probe.
Set MARVEK_E2E_SHOT=path.png to keep a screenshot of the open submenu (path-garble.png).
    garble_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import BOX, WINE, Session, close_window, end_wine, open_window, prepare_prefix, wine_env  # noqa: E402
import catalog  # noqa: E402

EXE, PROBE = (os.path.abspath(a) for a in sys.argv[1:3])

# Garbled text, what it was, the listing in the code page it was read in, both code pages.
CASES = [
    ("浜哄伐鏅鸿兘", "人工智能", "E4 BA BA E5 B7 A5 E6 99 BA E8 83 BD ", "65001", "936"),
    ("ÄãºÃ£¬ÊÀ½ç£¡", "你好，世界！", "C4 E3 BA C3 A3 AC CA C0 BD E7 A3 A1 ", "936", "1252"),
    ("鏃ユ湰瑾炪伄銉嗐偔銈广儓", "日本語のテキスト",
     "E6 97 A5 E6 9C AC E8 AA 9E E3 81 AE E3 83 86 E3 82 AD E3 82 B9 E3 83 88 ", "65001", "936"),
]


# Wine reports English as the UI language of C.UTF-8, the tests' locale: the window speaks it.
LANGUAGE = "en"
LABELS = {"65001": "65001 (UTF-8)", "936": "936 (GBK)",
          "1252": "1252 (" + catalog.text("code_page.1252.description", LANGUAGE) + ")"}


def status(env):
    return x11.call([WINE, PROBE, "status"], env=env, capture_output=True, timeout=30).stdout.decode()


def shot(env, suffix):
    if os.environ.get("MARVEK_E2E_SHOT"):
        path = scratch(f"{suffix}.png")
        run(["import", "-window", "root", path], env)
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{suffix}.png"))


def open_garble_menu(s):
    s.click(BOX[1])
    s.keys("ctrl+End", "shift+F10", "Up", "Up", "Right")


def main():
    base = start_xvfb()
    start_openbox(base)
    env = wine_env(base)
    try:
        prepare_prefix(env)
        app, dpy, wid = open_window(env, EXE)
        s = Session(env, dpy, wid)
        for garbled, original, listing, right, wrong in CASES:
            s.paste_into(1, garbled)
            open_garble_menu(s)
            if garbled == CASES[0][0]:
                shot(env, "garble")
            s.keys("Return")
            got = s.read(3)
            check(f"{garbled!r}: 编辑框3 holds {original!r}", got == original, repr(got))
            got = s.read(2)
            check(f"{garbled!r}: 编辑框2 holds its bytes in {wrong}", got == listing, repr(got))
            restored = catalog.text("garble.restored", LANGUAGE, LABELS[right], LABELS[wrong])
            check_until(f"{garbled!r}: the status bar names {right} and {wrong}",
                        lambda: status(env) == restored,
                        lambda: repr(status(env)), timeout=10)
            got = s.read(1)
            check(f"{garbled!r}: 编辑框1 keeps the garbled text", got == garbled, repr(got))

        # 锟斤拷: one line that says the original is lost, which Return does not choose.
        before = s.read(3)
        s.paste_into(1, "锟斤拷锟斤拷")
        open_garble_menu(s)
        shot(env, "garble-lost")
        s.keys("Return", "Escape", "Escape")
        got = s.read(3)
        check("锟斤拷 offers nothing to choose: 编辑框3 unchanged", got == before, repr(got))
        code = close_window(app, dpy, wid)
        check("closing the window ends the process with exit code 0", code == 0, f"exit code {code}")
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox, the code page of a run as a person meets it: started
under each of five locales (Wine takes the ANSI code page from LANG), 中 pasted through the X
clipboard into 编辑框1 gives the bytes of that code page, and 按钮2 gives 中 back; then, under
C.UTF-8, the 代码页 submenu of the context menu reached by keys alone (Shift+F10, Up, Right,
Down, Return) switches to 950, the same menu back to 936, and a click on the status bar offers
the list too. Boxes read back through Ctrl+A, Ctrl+C and the X clipboard, the status bar by the
window probe. One Wine prefix and server for all five windows.
Set MARVEK_E2E_SHOT=path.png to keep screenshots of the open submenu and the status bar's list
(path-submenu.png, path-status.png).
    code_page_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from code_page_locales import LOCALES  # noqa: E402
from wine_window import (BOX, BUTTON, WINE, Session, close_window, end_wine, open_window,  # noqa: E402
                         prepare_prefix, wine_env)

EXE, PROBE = (os.path.abspath(a) for a in sys.argv[1:3])


def status(env):
    return x11.call([WINE, PROBE, "status"], env=env, capture_output=True, timeout=30).stdout.decode()


def shot(env, suffix):
    if os.environ.get("MARVEK_E2E_SHOT"):
        path = scratch(f"{suffix}.png")
        run(["import", "-window", "root", path], env)
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{suffix}.png"))


def convert(s, what, want):
    """按钮1 on 中: want in 编辑框2; then 按钮2: 中 in 编辑框3."""
    s.paste_into(1, "中")
    s.click(BUTTON[1])
    got = s.read(2)
    check(f"{what}: 中 gives {want!r}", got == want, repr(got))
    s.click(BUTTON[2])
    got = s.read(3)
    check(f"{what}: 按钮2 gives 中 back", got == "中", repr(got))


def banner_names(s, label, what):
    check_until(f"{what}: the banner names 代码页 {label}", lambda: f"代码页 {label}" in status(s.env),
                lambda: repr(status(s.env)), timeout=10)


def switch_by_keys(s, downs, label, shot_name=None):
    """The context menu from the keyboard, Up to its last item (the submenu), Right into it,
    Down to the item wanted, Return."""
    s.click(BOX[1])
    s.keys("shift+F10")
    s.keys("Up")
    s.keys("Right")
    if downs:
        s.keys(*["Down"] * downs)
    if shot_name:
        shot(s.env, shot_name)
    s.keys("Return")
    banner_names(s, label, f"Shift+F10, Up, Right, {'Down, ' * downs}Return")


def menus(s, env, wid):
    """Under C.UTF-8, by keys alone: to 950, then back to 936; then the status bar's list."""
    switch_by_keys(s, 1, "950 (Big5)", "submenu")
    convert(s, "after switching to 950", "A4 A4 ")
    switch_by_keys(s, 0, "936 (GBK)")
    convert(s, "after switching back to 936", "D6 D0 ")

    # A click on the status bar offers the same list as a plain popup: Down to its third item, 932.
    height = int(dict(line.split("=", 1) for line in run(
        ["xdotool", "getwindowgeometry", "--shell", str(wid)], env).split() if "=" in line)["HEIGHT"])
    s.click((200, height - 8))
    s.keys("Down", "Down", "Down")
    shot(env, "status")
    s.keys("Return")
    banner_names(s, "932 (Shift-JIS)", "a click on the status bar, then Down three times and Return")
    convert(s, "after choosing 932 from the status bar", "92 86 ")


def main():
    base = start_xvfb()
    start_openbox(base)
    env = wine_env(base)
    try:
        prepare_prefix(env)
        # C.UTF-8 first: Wine adapts the prefix's fonts to the locale it last ran under, and after
        # the Japanese or Korean run the Chinese labels of the menu would draw as boxes.
        for locale, want, label in reversed(LOCALES):
            local = wine_env(base, locale)
            app, dpy, wid = open_window(local, EXE)
            s = Session(local, dpy, wid)
            banner_names(s, label, f"under {locale}")
            convert(s, f"under {locale}", want)
            if locale == "C.UTF-8":
                menus(s, env, wid)
            code = close_window(app, dpy, wid)
            check(f"under {locale}: closing the window ends the process with exit code 0", code == 0,
                  f"exit code {code}")
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

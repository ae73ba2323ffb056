#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox, the code page of a run as a person meets it: started
under each of six locales (Wine takes the ANSI code page from LANG; hi_IN.UTF-8, whose locale
has no ANSI code page, gives 65001), 中 pasted through the X clipboard into 编辑框1 gives the
bytes of that code page, and 按钮2 gives 中 back; then, under C.UTF-8, the 代码页 submenu of the
context menu reached by keys alone (Shift+F10, Up, Right, Down, Return) switches to 950, the
same menu back to 936, and a click on the status bar offers the list too. Last, the same submenu
to GB18030 and to UTF-8, each with a text beyond the first plane and an ideographic space both
ways, and 去空格 on an ideographic space put into the listing. Boxes read back through Ctrl+A,
Ctrl+C and the X clipboard, the status bar by the window probe. One Wine prefix and server for
all six windows.
Set MARVEK_E2E_SHOT=path.png to keep screenshots of the open submenu, on 950 and on GB18030, and
of the status bar's list (path-submenu.png, path-submenu-gb18030.png, path-status.png).
    code_page_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from code_page_locales import LOCALES, WIDE, WIDE_CODE_PAGES, code_page_word  # noqa: E402
from wine_window import (BOX, BUTTON, WINE, Session, close_window, end_wine, open_window,  # noqa: E402
                         prepare_prefix, wine_env)

EXE, PROBE = (os.path.abspath(a) for a in sys.argv[1:3])

# Wine 8 gives UTF-8 as the ANSI code page to a locale that has none of its own, such as Hindi;
# an ACP written to the registry it ignores. Linux maps the same locale to 936.
WINE_ONLY_LOCALES = [("hi_IN.UTF-8", "E4 B8 AD ", "65001 (UTF-8)")]


def status(env):
    return x11.call([WINE, PROBE, "status"], env=env, capture_output=True, timeout=30).stdout.decode()


def shot(env, suffix):
    if os.environ.get("MARVEK_E2E_SHOT"):
        path = scratch(f"{suffix}.png")
        run(["import", "-window", "root", path], env)
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{suffix}.png"))


def convert(s, what, want, text="中"):
    """按钮1 on text: want in 编辑框2; then 按钮2: text in 编辑框3."""
    s.paste_into(1, text)
    s.click(BUTTON[1])
    got = s.read(2)
    check(f"{what}: {text!r} gives {want!r}", got == want, repr(got))
    s.click(BUTTON[2])
    got = s.read(3)
    check(f"{what}: 按钮2 gives {text!r} back", got == text, repr(got))


def remove_ideographic_space(s, what, listing):
    """An ideographic space pasted at the end of the listing in 编辑框2, then the upper 去空格:
    the hex digits alone are left."""
    s.put_clipboard("\u3000")
    s.click(BOX[2])
    s.keys("ctrl+End", "ctrl+v")
    # Without the space in the box, 去空格 would give the same digits and prove nothing.
    got = s.read(2)
    check(f"{what}: the ideographic space at the end of 编辑框2", got == listing + "\u3000", repr(got))
    s.click(BUTTON[4])
    want = listing.replace(" ", "")
    got = s.read(2)
    check(f"{what}: 去空格 leaves {want!r}", got == want, repr(got))


def banner_names(s, label, what, locale="C.UTF-8"):
    """The banner names the code page, in the language Wine reports for the locale."""
    named = f"{code_page_word(locale, windows=True)} {label}"
    check_until(f"{what}: the banner names {named}", lambda: named in status(s.env),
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

    # The two of the project's own converters, by keys alone.
    for downs, label, listing, shot_name in WIDE_CODE_PAGES:
        switch_by_keys(s, downs, label, shot_name)
        convert(s, f"after switching to {label}", listing, WIDE)
        remove_ideographic_space(s, f"in {label}", listing)


def main():
    base = start_xvfb()
    start_openbox(base)
    env = wine_env(base)
    try:
        prepare_prefix(env)
        # C.UTF-8 first: Wine adapts the prefix's fonts to the locale it last ran under, and after
        # the Japanese or Korean run the Chinese labels of the menu would draw as boxes.
        for locale, want, label in list(reversed(LOCALES)) + WINE_ONLY_LOCALES:
            local = wine_env(base, locale)
            app, dpy, wid = open_window(local, EXE)
            s = Session(local, dpy, wid)
            banner_names(s, label, f"under {locale}", locale)
            convert(s, f"under {locale}", want)
            # 中 alone has the same bytes in GBK: the wide text tells the converters apart.
            for _, wide_label, wide_listing, _ in WIDE_CODE_PAGES:
                if label == wide_label:
                    convert(s, f"under {locale}", wide_listing, WIDE)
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

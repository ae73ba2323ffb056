#!/usr/bin/env python3
"""The code page of a run in the real marvek window, on its own Xvfb with openbox and an AT-SPI
bus, as a person meets it: started under each of six locales (LANG and LC_ALL set for the
program; zh_CN.GB18030 starts in GB18030), 中 pasted through the X clipboard into 编辑框1 gives
the bytes of that locale's code page, and 按钮2 gives 中 back; then, under C.UTF-8, the 代码页
submenu of the context menu reached by keys alone (Shift+F10, Up, Right, Down, Return) switches
to 950, the same menu back to 936, and a click on the status bar offers the list too. Last, the
same submenu to GB18030 and to UTF-8, each with a text beyond the first plane and an
ideographic space both ways, and 去空格 on an ideographic space put into the listing. The boxes,
the status bar (whose banner names the code page) and the window's description are read through
the accessibility bus. Set MARVEK_E2E_SHOT=path.png to keep screenshots of the open submenu, on
950 and on GB18030, and of the status bar's list (path-submenu.png, path-submenu-gb18030.png,
path-status.png)."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import x11 as e  # noqa: E402
from code_page_locales import LOCALES, WIDE, WIDE_CODE_PAGES, code_page_word  # noqa: E402
from linked_e2e import (BOX_AT, DECODED, HEX_TO_TEXT, LISTING, REMOVE_SPACES, SOURCE, TEXT_TO_HEX,  # noqa: E402
                        atspi_python, read_state)

BINARY = sys.argv[1]

# Linux takes GB18030 from the locale's code set; Wine maps the same locale to its ANSI code
# page 936, so the Windows test cannot share this one.
LINUX_ONLY_LOCALES = [("zh_CN.GB18030", "D6 D0 ", "54936 (GB18030)")]

STATUS_BAR_AT = (200, -8)  # from the bottom of the client area

# Prints the accessible description of marvek's window.
READ_DESCRIPTION = r"""
import pyatspi
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and (app.name or "").lower().startswith("marvek"):
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getRoleName() in ("frame", "window"):
                print(w.description)
                break
        break
"""


def description(env):
    r = e.call([atspi_python(), "-c", READ_DESCRIPTION], env=env, capture_output=True, text=True, timeout=30)
    return r.stdout.strip()


def keys(env, *names):
    e.run(["xdotool", "key", "--clearmodifiers"] + list(names), env)


def shot(env, suffix):
    if os.environ.get("MARVEK_E2E_SHOT"):
        e.run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{suffix}.png")], env)


class Window:
    def __init__(self, env, locale):
        self.env = {k: v for k, v in env.items() if k not in ("LANGUAGE", "LC_CTYPE", "LC_MESSAGES")}
        self.env.update(LANG=locale, LC_ALL=locale)
        self.proc = e.start([BINARY], env=self.env)
        self.wid = e.find_window(env, pid=self.proc.pid)
        self.display = e.Display(env)
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        e.run(["xdotool", "windowactivate", "--sync", str(self.wid)], env, check=False)

    def settle(self):
        self.display.settle(self.wid)

    def close(self):
        self.display.request_close(self.wid)
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.display.close()


def box(env, name):
    state = read_state(env)
    return state["boxes"][name]["text"] if state else None


def put_clipboard(env, text):
    e.set_clipboard(env, text)
    e.poll("the clipboard", lambda: e.get_clipboard(env) == text)


def convert(env, w, what, want, text="中"):
    """按钮1 on text: want in 编辑框2; then 按钮2: text in 编辑框3."""
    put_clipboard(env, text)
    e.click(env, w.wid, *BOX_AT[SOURCE])
    keys(env, "ctrl+a", "ctrl+v")
    e.click(env, w.wid, *TEXT_TO_HEX)
    e.check_until(f"{what}: {text!r} gives {want!r}", lambda: box(env, LISTING) == want,
                  lambda: repr(box(env, LISTING)), timeout=15)
    e.click(env, w.wid, *HEX_TO_TEXT)
    e.check_until(f"{what}: 按钮2 gives {text!r} back", lambda: box(env, DECODED) == text,
                  lambda: repr(box(env, DECODED)), timeout=15)


def remove_ideographic_space(env, w, what, listing):
    """An ideographic space pasted at the end of the listing in 编辑框2, then the upper 去空格:
    the hex digits alone are left."""
    put_clipboard(env, "\u3000")
    e.click(env, w.wid, *BOX_AT[LISTING])
    keys(env, "ctrl+End", "ctrl+v")
    # Without the space in the box, 去空格 would give the same digits and prove nothing.
    e.check_until(f"{what}: the ideographic space at the end of 编辑框2",
                  lambda: box(env, LISTING) == listing + "\u3000", lambda: repr(box(env, LISTING)), timeout=15)
    e.click(env, w.wid, *REMOVE_SPACES)
    want = listing.replace(" ", "")
    e.check_until(f"{what}: 去空格 leaves {want!r}", lambda: box(env, LISTING) == want,
                  lambda: repr(box(env, LISTING)), timeout=15)


def status(env):
    state = read_state(env)
    return state["status"] if state else None


def names(env, label, what, locale="C.UTF-8"):
    """The window's description and the status bar name the code page, in the locale's language."""
    named = f"{code_page_word(locale)} {label}"
    e.check_until(f"{what}: the window's description names {named}",
                  lambda: named in description(env), lambda: repr(description(env)), timeout=15)
    e.check_until(f"{what}: the status bar reads out {named}",
                  lambda: named in (status(env) or ""), lambda: repr(status(env)), timeout=15)


def switch_by_keys(env, w, downs, label, shot_name=None):
    """The context menu from the keyboard, Up to its last item (the submenu), Right into it,
    Down to the item wanted, Return."""
    e.click(env, w.wid, *BOX_AT[SOURCE])
    w.settle()
    keys(env, "shift+F10")
    keys(env, "Up")
    keys(env, "Right")
    if downs:
        keys(env, *["Down"] * downs)
    if shot_name:
        w.settle()
        shot(env, shot_name)
    keys(env, "Return")
    w.settle()
    names(env, label, f"Shift+F10, Up, Right, {'Down, ' * downs}Return")


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        w = None
        # C.UTF-8, the shared list's last, stays open for the menus.
        for locale, want, label in LINUX_ONLY_LOCALES + LOCALES:
            w = Window(env, locale)
            names(env, label, f"under {locale}", locale)
            convert(env, w, f"under {locale}", want)
            # 中 alone has the same bytes in GBK: the wide text tells the converters apart.
            for _, wide_label, wide_listing, _ in WIDE_CODE_PAGES:
                if label == wide_label:
                    convert(env, w, f"under {locale}", wide_listing, WIDE)
            if locale != "C.UTF-8":
                w.close()

        # Under C.UTF-8, by keys alone: to 950, then back to 936.
        switch_by_keys(env, w, 1, "950 (Big5)", "submenu")
        convert(env, w, "after switching to 950", "A4 A4 ")
        switch_by_keys(env, w, 0, "936 (GBK)")
        convert(env, w, "after switching back to 936", "D6 D0 ")

        # A click on the status bar offers the same list, as a plain popup: Down to its third
        # item, 932.
        cx, cy = e.client_origin(env, w.wid)
        height = int(dict(line.split("=", 1) for line in e.run(
            ["xdotool", "getwindowgeometry", "--shell", str(w.wid)], env).split() if "=" in line)["HEIGHT"])
        e.click(env, w.wid, STATUS_BAR_AT[0], height + STATUS_BAR_AT[1])
        w.settle()
        keys(env, "Down", "Down", "Down")
        w.settle()
        shot(env, "status")
        keys(env, "Return")
        names(env, "932 (Shift-JIS)", "a click on the status bar, then Down three times and Return")
        convert(env, w, "after choosing 932 from the status bar", "92 86 ")

        # The two of the project's own converters, by keys alone.
        for downs, label, listing, shot_name in WIDE_CODE_PAGES:
            switch_by_keys(env, w, downs, label, shot_name)
            convert(env, w, f"after switching to {label}", listing, WIDE)
            remove_ideographic_space(env, w, f"in {label}", listing)
        w.close()
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

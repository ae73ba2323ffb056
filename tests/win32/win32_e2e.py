#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox, driven as a person would: text onto the X clipboard
(Wine bridges it), XTest keys and clicks through xdotool, every result read back through
Ctrl+A, Ctrl+C and the clipboard; the status bar read by a small probe program, the look and
the context menu by screenshots. A fresh Wine prefix of the test's own, with the Chinese font
linked in as a Chinese Windows has it; Wine's server is ended on every path.
Set MARVEK_E2E_SHOT=path.png to keep the screenshots (path.png, path-menu-en.png, path-menu-zh.png,
path-error.png).
    win32_e2e.py MARVEK_EXE WINDOW_PROBE_EXE MARVEK_ALLOC_LIMITED_EXE"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import (Display, check, check_until, click, cpu_seconds, find_window, get_clipboard,  # noqa: E402
                 poll, run, scratch, set_clipboard, start, start_openbox, start_xvfb, summary)
import x11  # noqa: E402

# The programs, from the command line (main); another test that borrows this one's helpers sets
# the first two. LIMITED is marvek.exe with a ceiling on its memory requests (MARVEK_ALLOC_LIMIT),
# for the error box.
EXE = PROBE = LIMITED = None
WINE = os.environ.get("MARVEK_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("MARVEK_WINESERVER", "/usr/lib/wine/wineserver")

# Points in the client area: the middle of each edit box and button.
BOX = {1: (200, 77), 2: (200, 252), 3: (200, 420)}
BUTTON = {1: (158, 165), 2: (158, 342), 3: (356, 342), 4: (356, 165)}
# Bare background, between 按钮1 and 按钮4.
BACKGROUND = (309, 165)

# Chinese, the euro sign (one byte in code page 936), the full-width space and a line break.
MIXED = "中文A€\u3000B 1\n第二行"

FONT_LINKS = r"""Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"Tahoma"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
"MS Shell Dlg"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
"""


def listing(text):
    """What 按钮1 shows for a text: its bytes in code page 936, each as two digits and a space."""
    # Code page 936 has the euro sign at 80, which Python's GBK lacks.
    data = b"".join(b"\x80" if c == "\u20ac" else c.encode("gbk") for c in text.replace("\n", "\r\n"))
    return "".join(f"{b:02X} " for b in data)


def probe(env, what):
    return x11.call([WINE, PROBE, what], env=env, capture_output=True, timeout=30).stdout.decode()


def wine_env(env, locale="C.UTF-8"):
    """Wine takes the user's UI language from the locale variables."""
    env = dict(env)
    # Wine keeps its server's socket in a folder under TMPDIR: in the scratch directory, it goes
    # with the test.
    os.makedirs(scratch("winetmp"), exist_ok=True)
    env.update(WINEPREFIX=scratch("wineprefix"), TMPDIR=scratch("winetmp"), WINEDEBUG="-all", LC_ALL=locale, LANG=locale,
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def prepare_prefix(env):
    subprocess_run([WINE, "wineboot", "-i"], env, timeout=120)
    reg = scratch("fontlink.reg")
    with open(reg, "w", encoding="utf-16") as f:
        f.write(FONT_LINKS)
    subprocess_run([WINE, "regedit", "/S", reg], env, timeout=60)


def subprocess_run(args, env, timeout):
    x11.call(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
             timeout=timeout)


class Session:
    def __init__(self, env, dpy, wid, boxes=BOX):
        """boxes: where to click in each edit box, in client coordinates."""
        self.env, self.dpy, self.wid, self.boxes = env, dpy, wid, boxes

    def keys(self, *keys):
        run(["xdotool", "key", "--clearmodifiers"] + list(keys), self.env)
        self.dpy.settle(self.wid)

    def click(self, at):
        click(self.env, self.wid, *at)
        self.dpy.settle(self.wid)

    def put_clipboard(self, text):
        """Text onto the X clipboard, once xclip has it there: xclip takes the selection only
        after set_clipboard returns, and taking it after the window's own copy would hide that."""
        set_clipboard(self.env, text)
        poll("xclip's text on the clipboard", lambda: get_clipboard(self.env) == text, timeout=10)

    def paste_into(self, box, text):
        self.put_clipboard(text)
        self.click(self.boxes[box])
        self.keys("ctrl+a", "ctrl+v")

    def status(self):
        """The text of the status bar's first pane, as the window probe reads it."""
        return probe(self.env, "status")

    def position(self):
        out = run(["xdotool", "getwindowgeometry", "--shell", str(self.wid)], self.env)
        at = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(at["X"]), int(at["Y"])

    def menu_shot(self, box, path):
        """The context menu of a box, right-clicked at its middle, as a picture of the screen
        below and right of the pointer; closed again with Escape."""
        cx, cy = x11.client_origin(self.env, self.wid)
        x, y = cx + self.boxes[box][0], cy + self.boxes[box][1]
        x11.move_pointer(self.env, x, y)
        run(["xdotool", "click", "3"], self.env)
        time.sleep(1.0)  # the menu has no window of the program's to settle
        run(["import", "-window", "root", "-crop", f"200x190+{x}+{y}", "+repage", path], self.env)
        self.keys("Escape")
        return path

    def read(self, box):
        """A box's whole text, through the clipboard; line breaks as X programs take them."""
        self.put_clipboard("\x01unread")
        self.click(self.boxes[box])
        self.keys("ctrl+a", "ctrl+c")
        try:
            got = poll(f"编辑框{box} on the clipboard", lambda: (lambda s: s if s != "\x01unread" else None)(get_clipboard(self.env)), timeout=10)
        except AssertionError:
            return ""  # an empty box copies nothing
        return got.replace("\r\n", "\n")


NOTICE_EMOJI = "1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符"


def pixels(path):
    """A picture as rows of (red, green, blue)."""
    data = x11.call(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, timeout=30, check=True).stdout
    fields = data.split(maxsplit=4)  # P6, width, height, maximum, the pixels
    w, h, body = int(fields[1]), int(fields[2]), fields[4]
    return [[tuple(body[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)]


# The look, scheme 3, at points of the client area where nothing else draws: (x, y, colour, what).
# The colours are those of the look's table; "face" is the system face colour, read off the bare
# background.
LOOK_POINTS = [
    (102, 2, (198, 197, 215), "编辑框1's border"),
    (2, 70, (198, 197, 215), "编辑框1's border, left"),
    (102, 3, (255, 255, 255), "编辑框1's ring (the window colour)"),
    (102, 5, "face", "编辑框1's inside"),
    (356, 155, "face", "按钮4's outer ring"),
    (356, 156, (0, 60, 116), "按钮4's border"),
    (320, 155, "face", "按钮4's corner, rounded off"),
    (324, 157, (255, 255, 255), "按钮4's face, top"),
    (324, 172, (214, 208, 197), "按钮4's face, bottom"),
    (158, 157, (206, 231, 255), "按钮1's default glow, top"),
    (158, 172, (105, 130, 238), "按钮1's default glow, bottom"),
]


def check_look(shot):
    rows = pixels(shot)
    face = rows[BACKGROUND[1]][BACKGROUND[0]]
    wrong = [f"{what} at {x},{y}: {rows[y][x]} not {face if want == 'face' else want}"
             for x, y, want, what in LOOK_POINTS if rows[y][x] != (face if want == "face" else want)]
    check("the look's border, ring and button faces have their colours", not wrong, "; ".join(wrong))


def keep_shot(path, suffix):
    """Keeps a picture for a person to look at, when MARVEK_E2E_SHOT names a path."""
    if os.environ.get("MARVEK_E2E_SHOT"):
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", suffix + ".png"))
    return path


def differ(a, b):
    r = x11.call(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True, timeout=30)
    return r.returncode != 0


def open_window(env, exe=None):
    app = start([WINE, exe or EXE], env=env)
    wid = find_window(env, "^Marvek$", pid=None, timeout=60)
    dpy = Display(env)
    dpy.settle(wid)
    return app, dpy, wid


def close_window(app, dpy, wid):
    dpy.request_close(wid)
    try:
        return app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        return None


def main():
    global EXE, PROBE, LIMITED
    EXE, PROBE, LIMITED = (os.path.abspath(a) for a in sys.argv[1:4])
    base = start_xvfb()
    env = wine_env(base)
    start_openbox(env)
    try:
        prepare_prefix(env)
        app, dpy, wid = open_window(env)
        s = Session(env, dpy, wid)
        shot = scratch("window.png")
        run(["import", "-window", str(wid), shot], env)
        keep_shot(shot, "")
        check_look(shot)
        # The context menu as an English-speaking user has it, before any text is typed: the
        # same state as the Chinese run below.
        s.put_clipboard("menu")
        english_menu = keep_shot(s.menu_shot(1, scratch("menu-en.png")), "-menu-en")

        s.paste_into(1, MIXED)
        s.click(BUTTON[1])
        check("按钮1 gives the code page 936 bytes of a mixed text", s.read(2) == listing(MIXED),
              f"{s.read(2)!r} != {listing(MIXED)!r}")
        s.click(BUTTON[2])
        got = s.read(3)
        check("按钮2 decodes the listing back into the text", got == MIXED, f"{got!r}")
        s.click(BUTTON[4])
        got = s.read(2)
        check("按钮4 removes every space from the listing", got == listing(MIXED).replace(" ", ""), f"{got!r}")
        s.paste_into(2, "41\u3000 42 \u300043 ")
        s.click(BUTTON[3])
        got = s.read(2)
        check("按钮3 removes ASCII and full-width spaces", got == "414243", f"{got!r}")

        # A character outside the code page: a question mark in the listing and a notice.
        s.paste_into(1, "A\U0001F600B")
        s.click(BUTTON[1])
        check_until("a character outside the code page gives the notice", lambda: s.status() == NOTICE_EMOJI,
                    lambda: repr(s.status()), timeout=10)

        # Keys: Enter in a box is a line break; Tab from 编辑框3 reaches 按钮1, then 按钮2, where
        # Enter runs the default button's handler (按钮1's).
        s.paste_into(1, "AB")
        s.keys("End", "Return", "C")
        s.click(BOX[3])
        s.keys("Tab", "Tab", "Return")
        got = s.read(2)
        check("Enter types a line break in a box and runs 按钮1 from 按钮2", got == listing("AB\nC"), f"{got!r}")
        # Space presses the focused button; the click and copy in a box that follow still count.
        s.paste_into(1, "SP")
        s.click(BOX[3])
        s.keys("Tab", "space")
        got = s.read(2)
        check("Space runs 按钮1, and the next click and copy in a box work", got == listing("SP"), f"{got!r}")
        # Undo takes back a typed key, then the paste; redo puts it back.
        s.paste_into(1, "paste")
        s.keys("End", "x")
        s.keys("ctrl+z")
        first = s.read(1)
        check("Ctrl+Z takes back the typed key", first == "paste", f"{first!r}")
        s.keys("ctrl+y")
        got = s.read(1)
        check("Ctrl+Y after Ctrl+Z puts the key back", got == "pastex", f"{got!r}")
        s.keys("End", "alt+BackSpace")
        got = s.read(1)
        check("Alt+Backspace undoes too", got == "paste", f"{got!r}")

        # Dragging by the bare background moves the window by as much as the pointer.
        x0, y0 = s.position()
        cx, cy = x11.client_origin(env, wid)
        x11.move_pointer(env, cx + BACKGROUND[0], cy + BACKGROUND[1])
        run(["xdotool", "mousedown", "1"], env)
        for step in range(1, 5):
            x11.move_pointer(env, cx + BACKGROUND[0] + 10 * step, cy + BACKGROUND[1] + 8 * step)
            time.sleep(0.05)
        run(["xdotool", "mouseup", "1"], env)
        check_until("dragging the background moves the window", lambda: s.position() == (x0 + 40, y0 + 32),
                    lambda: f"{s.position()} after {(x0, y0)}", timeout=10)
        dpy.settle(wid)

        # Idle afterwards: the process's CPU time stops growing.
        def idle():
            before = cpu_seconds(app.pid)
            time.sleep(1.0)
            return cpu_seconds(app.pid) - before < 0.05
        check_until("the process goes idle", idle, timeout=20)

        code = close_window(app, dpy, wid)
        check("closing the window ends the process with exit code 0", code == 0, f"exit code {code}")

        # Memory that runs out: the error box, then exit code -1 once it is closed.
        # The ceiling lets a 1 MiB text be pasted; its listing of 3 MiB is more than it allows.
        limited = dict(env, MARVEK_ALLOC_LIMIT=str(5 << 19))
        app, dpy, wid = open_window(limited, LIMITED)
        s = Session(limited, dpy, wid)
        s.paste_into(1, "A" * (1 << 20))
        s.click(BUTTON[1])
        box = poll("the error box", lambda: (x11.windows(env, "^错误$") or [None])[0], timeout=20)
        text = probe(env, "error")
        if os.environ.get("MARVEK_E2E_SHOT"):
            run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", "-error.png")], env)
        # Wine's box shows each line break as "\r\r\n".
        m = re.fullmatch(r"运行时出错!\n\n错误信息：分配 (\d+) 字节内存失败!\n", text.replace("\r", ""))
        check("a memory request that fails shows the error box with its size",
              m and int(m.group(1)) > int(limited["MARVEK_ALLOC_LIMIT"]), repr(text))
        run(["xdotool", "windowactivate", "--sync", str(box)], env)
        run(["xdotool", "key", "--clearmodifiers", "Return"], env)
        try:
            code = app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            code = None
        check("closing the error box ends the process with exit code -1", code == 255, f"exit code {code}")

        # A Chinese user: the same menu in Chinese. Last, as Wine adapts the prefix's fonts to
        # the locale it last ran under.
        zh = wine_env(base, "zh_CN.UTF-8")
        app, dpy, wid = open_window(zh)
        s = Session(zh, dpy, wid)
        s.put_clipboard("menu")
        chinese_menu = keep_shot(s.menu_shot(1, scratch("menu-zh.png")), "-menu-zh")
        check("the menu follows the language Wine reports", differ(english_menu, chinese_menu))
        close_window(app, dpy, wid)
    finally:
        x11.call([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x11.call([WINESERVER, "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

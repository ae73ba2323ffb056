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
from x11 import (Display, check, check_until, cpu_seconds, find_window, poll, run, scratch, start,  # noqa: E402
                 start_openbox, start_xvfb, summary)
import x11  # noqa: E402
import wine_window  # noqa: E402
from wine_window import (BACKGROUND, BOX, BUTTON, WINE, close_window, end_wine, listing,  # noqa: E402
                         prepare_prefix, wine_env)

# The programs, from the command line (main); another test that borrows this one's helpers sets
# the first two. LIMITED is marvek.exe with a ceiling on its memory requests (MARVEK_ALLOC_LIMIT),
# for the error box.
EXE = PROBE = LIMITED = None

# Chinese, the euro sign (one byte in code page 936), the full-width space and a line break.
MIXED = "中文A€\u3000B 1\n第二行"


def probe(env, what):
    return x11.call([WINE, PROBE, what], env=env, capture_output=True, timeout=30).stdout.decode()


class Session(wine_window.Session):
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


# In English: under C.UTF-8 Wine reports English (0409) as the user's UI language.
NOTICE_EMOJI = "Characters not in code page 936, written as 3F (?): 1; the first: U+1F600, character 2"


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
    return wine_window.open_window(env, exe or EXE)



def vm_size(pid):
    """The address space a process holds, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) << 10 for line in f if line.startswith("VmSize:"))


def wine_process(app, exe):
    """The process that runs a program under Wine: the one that wine64 became."""
    with open(f"/proc/{app.pid}/cmdline", "rb") as f:
        check("wine64 runs the program in its own process", os.path.basename(exe).encode() in f.read())
    return app.pid


ALLOC_BOX = r"运行时出错!\n\n错误信息：分配 (\d+) 字节内存失败!\n"


def close_error_box(env, app):
    """OK on the error box, as a person presses it; the exit code, or None if the process stays."""
    box = (x11.windows(env, "^错误$") or [None])[0]
    run(["xdotool", "windowactivate", "--sync", str(box)], env)
    run(["xdotool", "key", "--clearmodifiers", "Return"], env)
    try:
        return app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        return None


# The address space the program may take beyond what it holds once its text is pasted.
EXHAUSTION_MARGIN = 8 << 20


def check_real_exhaustion(env):
    """Memory that really runs out: the running program may take no more address space than it
    holds, plus a margin. The test copy's ballast (MARVEK_FILL_ADDRESS_SPACE) has first taken the
    room that Wine keeps mapped from its start, so every new request needs new address space.
    A text is pasted, the limit set, and 按钮1 asks for far more than the margin: the request that
    fails is the program's own or Wine's for it, wherever it falls. The window makes 按钮1's room
    ready while it is idle after the paste, before the limit; where that room suffices, 按钮2's
    (made ready after 按钮1, under the limit: refused quietly) is the one that runs out."""
    text_bytes = 2 << 20
    margin = EXHAUSTION_MARGIN
    ballast = dict(env, MARVEK_FILL_ADDRESS_SPACE="1")
    stderr = open(scratch("exhaustion-stderr.txt"), "w+b")
    app = start([WINE, LIMITED], env=ballast, stderr=stderr)
    wid = find_window(env, "^Marvek$", pid=None, timeout=60)
    dpy = Display(env)
    dpy.settle(wid)
    s = Session(ballast, dpy, wid)
    s.paste_into(1, "A" * text_bytes)
    pid = wine_process(app, LIMITED)
    held = vm_size(pid)
    run(["prlimit", "--pid", str(pid), f"--as={held + margin}"], env)
    s.click(BUTTON[1])
    try:
        box = poll("the error box", lambda: (x11.windows(env, "^错误$") or [None])[0], timeout=10)
    except AssertionError:
        s.click(BUTTON[2])
        box = poll("the error box under a real shortage", lambda: (x11.windows(env, "^错误$") or [None])[0], timeout=120)
    text = probe(env, "error")
    if os.environ.get("MARVEK_E2E_SHOT"):
        run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", "-exhausted.png")], env)
    m = re.fullmatch(ALLOC_BOX, text.replace("\r", ""))
    print(f"address space held {held >> 20} MiB, limit {(held + margin) >> 20} MiB, box: {text!r}")
    check("a request that runs out of address space shows the error box with its size",
          m and int(m.group(1)) > 0, repr(text))
    code = close_error_box(env, app) if box else None
    check("closing that box ends the process with exit code -1", code == 255, f"exit code {code}")
    stderr.seek(0)
    log = stderr.read().decode(errors="replace")
    check("nothing crashed on the way", not re.search(r"Unhandled|Assertion|fault|winedbg", log), log[-2000:])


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
        # Wine hands the move to the window manager from where the pointer is once the program
        # has taken the press: a step made before then would be lost.
        dpy.settle(wid)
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
        s.click(BUTTON[2])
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
        check_real_exhaustion(env)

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
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

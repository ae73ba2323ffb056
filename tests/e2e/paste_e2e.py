#!/usr/bin/env python3
"""A large text pasted into 编辑框1 of the real marvek window, the way a user does it: the text on
the X clipboard (xclip), Ctrl+A and Ctrl+V through XTest (xdotool) under Xvfb + openbox. Checks
that the caret ends in view, that the process goes idle, that no line runs on past its break,
that a key typed afterwards lands at the caret and that Ctrl+Z takes the key and then the paste
back, one step each. Prints how long the window took to answer. Synchronises by polling, and
knows that the window has handled all input so far when it answers a _NET_WM_PING.
Pastes one character, 1 MiB and 10 MiB in turn. Set MARVEK_E2E_SHOT=path.png to keep a screenshot
of the window after each paste (path-SIZE.png), and MARVEK_PASTE_BYTES to paste other sizes (a
list of byte counts)."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import (Display, check, check_until, click, cpu_seconds, find_window, get_clipboard,  # noqa: E402
                 numbered_lines, poll, run, set_clipboard, start, start_openbox, start_xvfb, stop_all, summary)
import x11  # noqa: E402

BINARY = sys.argv[1]
# 编辑框1 in the client area, and the part of it that holds text.
BOX = (2, 2, 400, 150)
INNER = (BOX[0] + 4, BOX[1] + 4, BOX[2] - 8, BOX[3] - 8)


def box_pixels(env, wid, path):
    """The text area of 编辑框1 as rows of RGB bytes."""
    run(["import", "-window", str(wid), path], env)
    x, y, w, h = INNER
    raw = x11.call(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                         capture_output=True).stdout
    return [raw[row * w * 3:(row + 1) * w * 3] for row in range(h)]


def make_text(size):
    """A single character for the smallest size, else numbered lines."""
    return "中" if size <= 1 else numbered_lines(size)


def key(env, dpy, wid, keys):
    t = time.monotonic()
    run(["xdotool", "key", "--clearmodifiers", keys], env)
    dpy.settle(wid)
    return (time.monotonic() - t) * 1000


def copy_all(env, dpy, wid, previous):
    """The box's whole text read back through Ctrl+A, Ctrl+C and the clipboard."""
    key(env, dpy, wid, "ctrl+a")
    key(env, dpy, wid, "ctrl+c")
    return poll("the box's text on the clipboard", lambda: (lambda s: s if s != previous else None)(get_clipboard(env)))


def paste_over(env, dpy, app, wid, size, shot):
    """Pastes a text of about size bytes over "typed first" and checks what the user sees."""
    text = make_text(size)
    what = f"{len(text.encode('utf-8'))} bytes"
    set_clipboard(env, text)
    key(env, dpy, wid, "ctrl+a")
    took = key(env, dpy, wid, "ctrl+v")
    print(f"Ctrl+V of {what} answered after {took:.0f} ms", flush=True)
    if os.environ.get("MARVEK_E2E_SHOT"):
        run(["import", "-window", str(wid), os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{size}.png")], env)

    # Idle: the process's CPU time stops growing (a little for the caret's blinking).
    def idle():
        before = cpu_seconds(app.pid)
        time.sleep(0.5)
        return cpu_seconds(app.pid) - before < 0.05
    check_until(f"{what}: the process goes idle after the paste", idle, timeout=20, every=0)

    # The caret, at the end of the text, blinks in view: two looks at the box differ.
    first = box_pixels(env, wid, shot)
    check_until(f"{what}: the caret ends in view", lambda: box_pixels(env, wid, shot) != first,
                lambda: "the box did not change within 5 s", timeout=5, every=0.1)

    # Every line is far narrower than the box: ink in its right half means a line ran on
    # past its break (or a break was drawn).
    rows = box_pixels(env, wid, shot)
    half = INNER[2] // 2 * 3
    inked = [row for row in rows if any(b < 128 for b in row[half:])]
    check(f"{what}: no line runs on past its break", not inked, f"{len(inked)} rows with ink in the right half")

    took = key(env, dpy, wid, "Z")
    print(f"a key typed after {what} answered after {took:.0f} ms", flush=True)
    got = copy_all(env, dpy, wid, text)
    check(f"{what}: a key typed afterwards lands at the caret", got == text + "Z",
          f"{len(got)} chars, ends {got[-40:]!r}")

    key(env, dpy, wid, "ctrl+z")
    t = time.monotonic()
    key(env, dpy, wid, "ctrl+z")
    print(f"Ctrl+Z of {what} answered after {(time.monotonic() - t) * 1000:.0f} ms", flush=True)
    got = copy_all(env, dpy, wid, got)
    check(f"{what}: Ctrl+Z takes back the key, then the whole paste", got == "typed first", repr(got[:80]))


def main():
    env = start_xvfb()
    shot = x11.scratch("paste.png")
    try:
        start_openbox(env)
        app = start([BINARY], env=env)
        wid = find_window(env)
        run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
        dpy = Display(env)
        click(env, wid, 200, 70)
        run(["xdotool", "type", "--delay", "20", "typed first"], env)
        dpy.settle(wid)
        sizes = [int(n) for n in os.environ.get("MARVEK_PASTE_BYTES", f"1 {1 << 20} {10 << 20}").split()]
        for size in sizes:
            paste_over(env, dpy, app, wid, size, shot)
    finally:
        stop_all()
    return summary()


if __name__ == "__main__":
    sys.exit(main())

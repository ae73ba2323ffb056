#!/usr/bin/env python3
"""The run-time error box on a real X server: while it is up the main window takes input, so a
text can still be selected and copied out of an edit box; a click on a button starts no handler;
OK ends the process with exit status 255.

usage: error_box_e2e.py TESTHOST
The test host is the program as the product starts it; its command hold-box fills the edit boxes,
refuses one request and leaves the box up."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x11  # noqa: E402
from x11 import check, get_clipboard as clipboard, poll  # noqa: E402

EDIT1, EDIT3 = (200, 70), (200, 420)
BUTTON2 = (158, 342)
def main():
    procs = []
    env = x11.start_xvfb(procs)
    dpy = x11.Display(env)
    try:
        host = x11.start([sys.argv[1], "hold-box"], env=env, procs=procs, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
        window = poll("the main window", lambda: x11.windows(env, "^Marvek$", host.pid))[0]
        box = poll("the error box", lambda: x11.windows(env, "^错误$", host.pid))[0]

        def copy_box(xy):
            x11.call(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=env, timeout=10)
            x11.click(env, window, *xy)
            x11.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"], env)
            dpy.settle(window)
            try:
                return poll("the text on the clipboard", lambda: clipboard(env) or None, timeout=5)
            except AssertionError:
                return clipboard(env)

        # The main window takes the focus, a selection and a copy while the box is up.
        got = copy_box(EDIT1)
        check("while the box is up, 编辑框1 is selected and copied", got == "第一个框的文字", repr(got))

        # 按钮2 would decode 编辑框2 (41 42) into 编辑框3: no handler runs.
        x11.click(env, window, *BUTTON2)
        dpy.settle(window)
        got = copy_box(EDIT3)
        check("while the box is up, a click on 按钮2 starts no handler", got == "第三个框", repr(got))
        check("the box is still up", bool(x11.windows(env, "^错误$", host.pid)))

        # OK ends the process with -1.
        x11.run(["xdotool", "windowactivate", "--sync", str(box)], env, check=False)
        x11.run(["xdotool", "windowfocus", "--sync", str(box)], env, check=False)
        x11.run(["xdotool", "key", "Return"], env)
        try:
            code = host.wait(timeout=20)
            check("OK ends the process with exit status 255", code == 255, f"exit status {code}")
        except subprocess.TimeoutExpired:
            check("OK ends the process with exit status 255", False, "still running")
        out = host.stdout.read().decode() if host.poll() is not None else ""
        check("one box, modal to nothing", out.count("title=") == 1 and "modal=0" in out, out)
    finally:
        dpy.close()
        x11.stop_all(procs)
    return x11.summary()


if __name__ == "__main__":
    sys.exit(main())

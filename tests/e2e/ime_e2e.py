#!/usr/bin/env python3
"""Chinese typed into the real marvek window through a real input method: fcitx5 with pinyin on the
test's own X server, reached through Qt's fcitx plugin on a D-Bus bus of the test's own. The user's
keys are those of tests/support/ime_scenario.py; results are read back through Ctrl+A, Ctrl+C and
the clipboard. The candidate list is checked to open by the caret.
    ime_e2e.py MARVEK"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import (Display, check, check_until, click, find_window, get_clipboard, poll, run,  # noqa: E402
                 set_clipboard, start, start_openbox, start_xvfb, summary)
import x11  # noqa: E402
import input_method  # noqa: E402
from ime_scenario import type_chinese  # noqa: E402

BINARY = sys.argv[1]
# Points in the client area: the middle of 编辑框1, 编辑框2 and 按钮1.
BOX = {1: (200, 77), 2: (200, 252)}
BUTTON_1 = (158, 165)


class Typist:
    def __init__(self, env, dpy, wid):
        self.env, self.dpy, self.wid = env, dpy, wid

    def keys(self, *keys):
        """Chords held as a person holds them: the input method sees every key before the window
        and hands some back, and a modifier let go within the same instant could overtake them."""
        for key in keys:
            *held, last_key = key.split("+")
            for m in held:
                run(["xdotool", "keydown", m], self.env)
            run(["xdotool", "key", last_key], self.env)
            self.dpy.settle(self.wid)
            for m in reversed(held):
                run(["xdotool", "keyup", m], self.env)
            self.dpy.settle(self.wid)

    def type_keys(self, word):
        for k in word:
            self.keys(k)

    def click(self, at):
        click(self.env, self.wid, *at, dpy=self.dpy)

    def read(self, box):
        """A box's whole text through the clipboard; empty when the box copies nothing."""
        set_clipboard(self.env, "\x01unread")
        poll("xclip's text on the clipboard", lambda: get_clipboard(self.env) == "\x01unread", timeout=10)
        self.click(BOX[box])
        self.keys("ctrl+a", "ctrl+c")
        try:
            return poll(f"编辑框{box} on the clipboard",
                        lambda: (lambda s: s if s != "\x01unread" else None)(get_clipboard(self.env)), timeout=5)
        except AssertionError:
            return ""

    def to_pinyin(self):
        self.keys("ctrl+space")
        check_until("Ctrl+Space switches the box to pinyin", lambda: input_method.state(self.env) == "2", timeout=10)

    def candidates(self):
        return x11.windows(self.env, "^Fcitx5 Input Window$")

    def ready(self):
        pass

    def composing(self):
        # By the caret: below the second line's top, and left of the box's middle ("cd" is narrow).
        cx, cy = x11.client_origin(self.env, self.wid)
        lx, ly = x11.client_origin(self.env, self.candidates()[0])
        check("the candidate list opens by the caret, under the second line",
              cx < lx < cx + BOX[1][0] and cy + 20 < ly < cy + 60, f"list at {lx - cx}, {ly - cy} in the window")

    def committed(self):
        pass


def main():
    if not input_method.available():
        print("fcitx5 is not installed: nothing to test")
        return 77
    base = start_xvfb()
    start_openbox(base)
    env = input_method.start_fcitx5(base)
    app = start([BINARY], env=env)
    wid = find_window(env)
    dpy = Display(env)
    dpy.settle(wid)

    type_chinese(Typist(env, dpy, wid), BOX[1], BUTTON_1)

    dpy.request_close(wid)
    check("the window closes with exit code 0", app.wait(timeout=30) == 0)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

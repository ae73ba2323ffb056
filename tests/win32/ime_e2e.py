#!/usr/bin/env python3
"""Chinese typed into marvek.exe under Wine through a real input method: fcitx5 with pinyin on the
test's own X server, reached by XIM. The user's keys are those of tests/support/ime_scenario.py;
the result is read back through the clipboard. Where the program tells the input method to put
its composition and candidate windows is read from Wine's IMM trace and compared with the caret
that a small probe finds.
    ime_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import (Display, check, check_until, find_window, poll, run, scratch, start, start_openbox,  # noqa: E402
                 start_xvfb, summary)
import x11  # noqa: E402
import input_method  # noqa: E402
from ime_scenario import type_chinese  # noqa: E402
from wine_window import BOX, BUTTON, WINE, Session, close_window, end_wine, prepare_prefix, wine_env  # noqa: E402

EXE = os.path.abspath(sys.argv[1])
PROBE = os.path.abspath(sys.argv[2])

# Wine's IMM trace of what the program asks of the input method: the style and point of the
# composition window, and the index, style, point and area of a candidate window.
COMPOSITION = re.compile(r"ImmSetCompositionWindow \t(\d+), \((-?\d+),(-?\d+)\)")
CANDIDATE = re.compile(r"ImmSetCandidateWindow \t(\w+), (\w+), \((-?\d+),(-?\d+)\)")


class Typist(Session):
    def __init__(self, env, dpy, wid, trace):
        super().__init__(env, dpy, wid)
        self.trace = trace

    def keys(self, *keys):
        """Chords held as a person holds them. fcitx5 hands each key back to Wine on its own
        round trip, so a modifier pressed and let go within the same instant can arrive after
        its letter, which then types itself."""
        for key in keys:
            *held, last_key = key.split("+")
            for m in held:
                run(["xdotool", "keydown", m], self.env)
                self.dpy.settle(self.wid)
            run(["xdotool", "key", last_key], self.env)
            self.dpy.settle(self.wid)
            if held:
                # The window has passed the letter to fcitx5; a request fcitx5 answers after it
                # has handed it back, then a ping behind that, keep the release from overtaking it.
                input_method.state(self.env)
                self.dpy.settle(self.wid)
            for m in reversed(held):
                run(["xdotool", "keyup", m], self.env)
                self.dpy.settle(self.wid)

    def type_keys(self, word):
        """One key per letter, as a person types: each goes through the input method."""
        for k in word:
            self.keys(k)

    def to_pinyin(self):
        self.keys("ctrl+space")
        poll("pinyin switched on", lambda: input_method.state(self.env) == "2", timeout=10)

    def candidates(self):
        return x11.windows(self.env, "^Fcitx5 Input Window$")

    def caret(self):
        """The system caret: x, y in the client coordinates of its box, and the box's id."""
        out = x11.call([WINE, PROBE, "caret"], env=self.env, capture_output=True, timeout=30).stdout.decode()
        return tuple(int(v) for v in out.split()) if len(out.split()) == 3 else None

    def ready(self):
        check_until("fcitx5 serves the box", lambda: input_method.state(self.env) == "1", timeout=10)

    def composing(self):
        self.composing_at = last(COMPOSITION, self.trace)
        # For the record: where fcitx5 draws its list, which Wine does not tell it.
        print("fcitx5's list at", x11.client_origin(self.env, self.candidates()[0]), "the window's client area at",
              x11.client_origin(self.env, self.wid))
        self.before = self.caret()

    def committed(self):
        # The commit comes from fcitx5 on a round trip of its own, which the window's answer to
        # a ping does not wait for: the caret moves once it has arrived.
        try:
            caret = poll("the caret past the commit",
                         lambda: (lambda c: c if c != self.before else None)(self.caret()), timeout=10)
        except AssertionError:
            caret = self.before
        # Where the input method was told to compose while "zhongwen" was typed: at the caret
        # after "cd", on the second line; the caret is now after 中文 on that line.
        at = self.composing_at
        check("the composition window was placed at the caret on the second line",
              at and at[0] == "2" and caret and int(at[2]) == caret[1] and 0 < int(at[1]) < caret[0],
              f"composition {at}, caret after the commit {caret}")
        # CFS_EXCLUDE (0x80): beside the caret's line, not over it.
        candidate = last(CANDIDATE, self.trace)
        check("the candidate window is placed beside the caret",
              candidate and int(candidate[1], 16) == 0x80 and caret
              and (int(candidate[2]), int(candidate[3])) == caret[:2],
              f"candidate form {candidate}, caret {caret}")


def last(pattern, trace_path):
    with open(trace_path, errors="replace") as f:
        found = pattern.findall(f.read())
    return found[-1] if found else None


def main():
    if not input_method.available():
        print("fcitx5 is not installed: nothing to test")
        return 77
    base = start_xvfb()
    start_openbox(base)
    env = wine_env(input_method.start_fcitx5(base))
    try:
        prepare_prefix(env)
        trace = scratch("imm.log")
        app = start([WINE, EXE], env=dict(env, WINEDEBUG="+imm"), stderr=open(trace, "w"))
        wid = find_window(env, "^Marvek$", timeout=60)
        dpy = Display(env)
        dpy.settle(wid)

        type_chinese(Typist(env, dpy, wid, trace), BOX[1], BUTTON[1])

        code = close_window(app, dpy, wid)
        check("the window closes with exit code 0", code == 0, f"exit code {code}")
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The real program under a range of address-space limits (prlimit --as), on its own Xvfb: a
large text is pasted into 编辑框1 through the X clipboard, then 按钮1, 按钮2 and 按钮3 are
clicked. The limits run from just above the program's size after start-up to above the size the
whole work needs, in steps fine enough that the work runs out of memory in each of its phases:
the paste, the toolkit's text conversion, the core, the listing's conversion back, painting.

Every run must end in one of two ways: the error box (title "错误") and, after OK, exit status
255; or the whole work done (编辑框3 holds the pasted text again) and, after the window is closed,
exit status 0. No signal, no hang, no lost work.

usage: limit_sweep.py BINARY [--paste-mb N] [--runs N]
Prints one line per run: the limit, the step the run was in when it ended, and how it ended.
Skipped (exit status 77) for a binary that carries a sanitizer, whose shadow memory takes
terabytes of address space, so that such limits mean nothing.

MARVEK_SWEEP_SETUP_FAULT=fail or hang makes the set-up of the first X server fail or hang
after it has started its processes, for the test that these are ended on every path."""

import argparse
import mmap
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x11  # noqa: E402

EDIT1, EDIT3 = (200, 70), (200, 420)
BUTTONS = {1: (158, 165), 2: (158, 342), 3: (356, 342)}
STEPS = ["start", "paste", "按钮1", "按钮2", "按钮3", "close"]
MB = 1 << 20

# Names that are in a binary built with a sanitizer, however the flags came in: the
# instrumentation's calls into the runtime, and the shared runtimes' names in its needed list.
SANITIZER_MARKS = (b"__asan_init", b"__ubsan_handle_", b"__tsan_init", b"__msan_init", b"__hwasan_init",
                   b"libasan.so", b"libubsan.so", b"libtsan.so", b"liblsan.so")


def sanitizer_in(binary):
    """The first sanitizer mark found in the binary's bytes, or None."""
    with open(binary, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
        return next((m.decode() for m in SANITIZER_MARKS if data.find(m) >= 0), None)


def status_kb(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Run:
    """One start of the program; each method returns None while the run goes on, or how it ended."""

    def __init__(self, binary, env, dpy, limit, settle_timeout):
        self.env, self.dpy, self.settle_timeout = env, dpy, settle_timeout
        args = (["prlimit", f"--as={limit}"] if limit else []) + [binary]
        self.p = x11.start(args, env=env, stderr=subprocess.PIPE)
        self.wid = None
        self.step = "start"
        self.lost = False

    def box(self):
        found = x11.windows(self.env, "^错误$")
        return found[0] if found else None

    def ended(self):
        return self.p.poll() is not None

    def wait_until(self, ready, timeout):
        """Polls until ready() holds, a box is up or the process has ended. Returns which."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if ready():
                return "ready"
            if self.ended():
                return "ended"
            if self.box():
                return "box"
            time.sleep(0.05)
        return "timeout"

    def settle(self):
        """Waits until the window has handled all input so far (its answer to a ping)."""
        stamp = self.dpy.send_ping(self.wid)
        return self.wait_until(lambda: self.dpy.ping_answered(stamp, 0.1), self.settle_timeout)

    def start(self):
        def window():
            found = x11.windows(self.env, "^Marvek$", self.p.pid)
            self.wid = found[0] if found else None
            return self.wid is not None
        got = self.wait_until(window, 60)
        return got if got != "ready" else self.settle()

    def paste(self):
        self.step = "paste"
        x11.run(["xdotool", "windowfocus", str(self.wid)], self.env, check=False)
        x11.click(self.env, self.wid, *EDIT1)
        x11.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+v"], self.env)
        return self.settle()

    def button(self, n):
        self.step = f"按钮{n}"
        x11.click(self.env, self.wid, *BUTTONS[n])
        return self.settle()

    def check_result(self, expected):
        """The work's result: 编辑框3 holds the pasted text again, read out through the
        clipboard. A result that is not there is lost work, not a normal end."""
        self.step = "result"
        x11.click(self.env, self.wid, *EDIT3)
        x11.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"], self.env)
        state = self.settle()
        if state != "ready":
            return state
        r = x11.call(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True, timeout=60)
        if self.ended() or self.box():
            return self.wait_until(lambda: False, 0.1)
        got = r.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        self.lost = got != expected
        return "ready"

    def finish(self, state):
        """Ends the run: OK on a box, or the close request on a window that did all the work."""
        if state == "ready":
            self.step = "close"
            self.peak_kb = status_kb(self.p.pid, "VmPeak")
            self.dpy.request_close(self.wid)
            state = self.wait_until(lambda: False, 30)
        shown = False
        if state == "box":
            shown = True
            # OK is the box's default button: Return presses it. Should the key miss the box
            # (it may take the focus late), its close request does the same as OK.
            box = self.box()
            if box:
                x11.run(["xdotool", "windowfocus", str(box)], self.env, check=False)
                x11.run(["xdotool", "key", "Return"], self.env, check=False)
            if not self.wait_for_end(5):
                for box in x11.windows(self.env, "^错误$"):
                    self.dpy.request_close(box)
            state = "ended" if self.wait_for_end(30) else "timeout"
        if state == "timeout" and not self.ended():
            self.p.kill()
            self.p.wait()
            return ("hang", shown, None)
        self.p.wait()
        return ("box" if shown else "no box", shown, self.p.returncode)

    def wait_for_end(self, timeout):
        try:
            self.p.wait(timeout)
            return True
        except subprocess.TimeoutExpired:
            return False


def one_run(binary, env, dpy, limit, text, settle_timeout=90):
    run = Run(binary, env, dpy, limit, settle_timeout)
    state = run.start()
    if state == "ready":
        state = run.paste()
    for n in (1, 2, 3):
        if state == "ready":
            state = run.button(n)
    if state == "ready":
        state = run.check_result(text)
    kind, shown, code = run.finish(state)
    if kind == "no box" and run.lost:
        kind = "no box, work lost"
    run.stderr = run.p.stderr.read().decode("utf-8", "replace")
    return run, kind, code


def describe(code):
    if code is None:
        return "killed after a hang"
    if code < 0:
        return f"signal {signal.Signals(-code).name}"
    return f"exit {code}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--paste-mb", type=float, default=1)
    ap.add_argument("--runs", type=int, default=30)
    a = ap.parse_args()
    sanitizer = sanitizer_in(a.binary)
    if sanitizer:
        print(f"SKIP: the binary carries a sanitizer ({sanitizer}); address-space limits do not apply to it")
        return 77

    # Chinese and ASCII: two bytes and one per character in the code page, so that each phase
    # has its own size. In the scratch directory, which goes with the test's processes.
    line = "内存不足时的转换 memory sweep 0123456789\n"
    text = line * int(a.paste_mb * MB / len(line.encode()))
    text_path = x11.scratch("sweep.txt")
    with open(text_path, "wb") as f:
        f.write(text.encode())
    fault = os.environ.get("MARVEK_SWEEP_SETUP_FAULT")

    class Screen:
        """An X server of its own for each run, with the text on its clipboard: a run that ends
        in the middle of a clipboard transfer leaves the server slow to serve the next one."""

        def __enter__(self):
            self.procs = []
            self.dpy = None
            try:
                self.env = x11.start_xvfb(self.procs)
                self.dpy = x11.Display(self.env)
                x11.start(["xclip", "-quiet", "-selection", "clipboard", "-i", text_path], env=self.env,
                          procs=self.procs)
                self.read_targets()
            except BaseException:
                self.__exit__()
                raise
            return self

        def read_targets(self):
            if fault:
                print(f"set-up fault ({fault}) on {self.env['DISPLAY']}", flush=True)
                if fault == "hang":
                    time.sleep(3600)
                raise RuntimeError("the clipboard read failed on purpose")
            x11.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], self.env, check=False)

        def __exit__(self, *_):
            if self.dpy:
                self.dpy.close()
            x11.stop_all(self.procs)

    try:
        # Without a limit: the size after start-up and the peak of the whole work.
        began = time.monotonic()
        with Screen() as screen:
            probe = Run(binary=a.binary, env=screen.env, dpy=screen.dpy, limit=None, settle_timeout=120)
            state = probe.start()
            start_kb = status_kb(probe.p.pid, "VmSize")
            if state == "ready":
                state = probe.paste()
            for n in (1, 2, 3):
                if state == "ready":
                    state = probe.button(n)
            work_kb = status_kb(probe.p.pid, "VmPeak")  # the work, without reading its result out
            if state == "ready":
                state = probe.check_result(text)
            kind, _, code = probe.finish(state)
        if kind != "no box" or probe.lost or code != 0 or not start_kb:
            print(f"FAIL: without a limit the work does not end normally: {kind}, {describe(code)}")
            return 1
        # From just above the start to a little above what the work needs (a run's needs vary by
        # a few MB): the steps then fall into the paste and each button's phases.
        low, high = start_kb * 1024 + 2 * MB, work_kb * 1024 + 12 * MB
        print(f"without a limit: {start_kb // 1024} MB after start-up, {work_kb // 1024} MB after the work, "
              f"{probe.peak_kb // 1024} MB after reading its result out; {time.monotonic() - began:.1f} s", flush=True)

        limits = [low + (high - low) * i // (a.runs - 1) for i in range(a.runs)]
        failures = []
        ok_runs = box_runs = 0
        print(f"{'limit':>8}  {'step':<6}  outcome", flush=True)
        for limit in limits:
            t0 = time.monotonic()
            with Screen() as screen:
                run, kind, code = one_run(a.binary, screen.env, screen.dpy, limit, text)
            good = (kind == "box" and code == 255) or (kind == "no box" and code == 0 and run.step == "close")
            ok_runs += kind == "no box" and good
            box_runs += kind == "box" and good
            outcome = f"{kind}, {describe(code)}, {time.monotonic() - t0:.1f} s"
            print(f"{limit // MB:>5} MB  {run.step:<6}  {outcome}" + ("" if good else "   <-- FAIL"), flush=True)
            if not good:
                failures.append((limit, run.step, outcome, run.stderr[-400:]))
        if ok_runs == 0 or box_runs == 0:
            failures.append((0, "", f"{ok_runs} runs did the work, {box_runs} ended in the box: both must occur", ""))
        for limit, step, outcome, err in failures:
            print(f"FAIL at {limit // MB} MB ({step}): {outcome}\n{err}")
        print("PASS" if not failures else "FAIL", flush=True)
        return 1 if failures else 0
    finally:
        os.unlink(text_path)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""How long the real window takes to answer, measured from outside as a user meets it: under
Xvfb + openbox, a text pasted into 编辑框1 through the X clipboard, then each button clicked,
every step timed from the XTest input until the window answers a _NET_WM_PING (it has then
handled the input and painted). Prints the figures and the process's peak memory; checks
nothing but a --code-page switch. Numbered lines of ASCII and Chinese, as people paste.

    bench/e2e/latency_bench.py build/bin/marvek [--locale=LOCALE] [--code-page=N] [BYTES...]   (1 and 10 MiB)

The locale (C.UTF-8 unless given) decides the code page the program starts in; --code-page=N
then switches to code page N (936, 950, 932, 949, 54936 or 65001) through the 代码页 submenu by
keys before the measurements.

Keys go through XTest from this process; a click's figure includes the pointer's move and
xdotool's own start (about 10-30 ms)."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from x11 import (Display, click, cpu_seconds, find_window, get_clipboard, numbered_lines, poll, run,  # noqa: E402
                 set_clipboard, start, start_openbox, start_xvfb, stop_all)
from code_page_locales import MENU  # noqa: E402

# Client-area points inside the controls.
EDIT1 = (200, 70)
BUTTONS = {"按钮1 text to hex": (158, 165), "按钮2 hex to text": (158, 342), "按钮3 remove spaces": (356, 342)}


def switch_code_page(env, dpy, wid, number):
    """To code page number through the 代码页 submenu by keys, as the tests go (Shift+F10 in
    编辑框1, Up to the submenu, Right, Down to the entry, Return); checked by 按钮1 on a probe
    read back through the clipboard, since figures of the wrong code page would pass unnoticed.
    编辑框1 is left empty."""
    downs, codec = MENU[number]
    probe = "中\U0001F600"
    want = "".join(f"{b:02X} " for b in probe.encode(codec, errors="replace"))

    def keys(*names):
        for name in names:
            dpy.press(name)
            dpy.settle(wid)
    set_clipboard(env, probe)
    poll("the probe on the clipboard", lambda: get_clipboard(env) == probe)
    click(env, wid, *EDIT1)
    keys("shift+F10", "Up", "Right", *["Down"] * downs, "Return", "ctrl+a", "ctrl+v")
    click(env, wid, *BUTTONS["按钮1 text to hex"])
    click(env, wid, 200, 250)  # 编辑框2
    keys("ctrl+a", "ctrl+c")
    got = poll("the listing on the clipboard", lambda: (lambda t: t if t != probe else None)(get_clipboard(env)))
    if got != want:
        raise SystemExit(f"not in code page {number}: 按钮1 listed {got!r} for the probe, not {want!r}")
    click(env, wid, *EDIT1)
    keys("ctrl+a", "BackSpace")


def timed(dpy, wid, action, pid):
    """Wall time until the window answers, and the CPU time the process spent meanwhile (less
    disturbed by other work on the machine)."""
    t, cpu = time.monotonic(), cpu_seconds(pid)
    action()
    dpy.settle(wid, timeout=300)
    return (time.monotonic() - t) * 1000, (cpu_seconds(pid) - cpu) * 1000


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def wait_idle(pid):
    """Until the process's CPU time stops growing: lines still being settled count too."""
    t = time.monotonic()
    while True:
        before = cpu_seconds(pid)
        time.sleep(0.3)
        if cpu_seconds(pid) - before < 0.02 or time.monotonic() - t > 120:
            return (time.monotonic() - t) * 1000


def main():
    binary = sys.argv[1]
    # The locale decides the code page the program starts in: ja_JP.UTF-8 gives 932.
    locale = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--locale=")), "C.UTF-8")
    code_page = next((int(a.split("=", 1)[1]) for a in sys.argv[2:] if a.startswith("--code-page=")), None)
    sizes = [int(n) for n in sys.argv[2:] if not n.startswith("--")] or [1 << 20, 10 << 20]
    env = start_xvfb()
    try:
        start_openbox(env)
        for size in sizes:
            app = start([binary], env=dict(env, LANG=locale, LC_ALL=locale))
            wid = find_window(env, pid=app.pid)
            run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
            dpy = Display(env)
            if code_page:
                switch_code_page(env, dpy, wid, code_page)
            text = numbered_lines(size)
            set_clipboard(env, text)
            click(env, wid, *EDIT1)
            dpy.settle(wid)
            label = f"{len(text.encode('utf-8')):>9} bytes"
            ms, cpu = timed(dpy, wid, lambda: dpy.press("ctrl+v"), app.pid)
            print(f"{label}  Ctrl+V into 编辑框1           {ms:8.0f} ms  (CPU {cpu:.0f} ms)", flush=True)
            wait_idle(app.pid)
            for name, point in BUTTONS.items():
                ms, cpu = timed(dpy, wid, lambda: click(env, wid, *point), app.pid)
                print(f"{label}  {name:<26} {ms:8.0f} ms  (CPU {cpu:.0f} ms)", flush=True)
                wait_idle(app.pid)
            click(env, wid, *EDIT1)
            dpy.settle(wid)
            ms, cpu = timed(dpy, wid, lambda: dpy.press("x"), app.pid)
            print(f"{label}  a key in 编辑框1             {ms:8.0f} ms  (CPU {cpu:.0f} ms)", flush=True)
            for key, name in (("Prior", "Page Up"), ("Next", "Page Down")):
                ms, cpu = timed(dpy, wid, lambda: dpy.press(key), app.pid)
                print(f"{label}  {name + ' in 编辑框1':<26} {ms:8.0f} ms  (CPU {cpu:.0f} ms)", flush=True)
            print(f"{label}  peak memory                {peak_mib(app.pid):8.0f} MiB", flush=True)
            dpy.request_close(wid)
            app.wait(timeout=30)
            dpy.close()
    finally:
        stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())

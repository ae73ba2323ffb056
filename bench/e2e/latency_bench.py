#!/usr/bin/env python3
"""How long the real window takes to answer, measured from outside as a user meets it: under
Xvfb + openbox, a text pasted into 编辑框1 through the X clipboard, then each button clicked and,
after each button, the first key typed into each box, every step timed from the XTest input
until the window answers _NET_WM_PING (it has then handled the input and painted), a paste
until its text shows as well. Prints
the figures, the process's CPU time for each, its peak memory after the first 按钮1 and at the
end; checks nothing. Numbered lines of ASCII and Chinese, as people paste.

    bench/e2e/latency_bench.py build/bin/marvek [--locale=LOCALE] [--code-page=N] [--runs=N] [--xdotool-clicks] [--accessibility] [BYTES...]

Default: 1 MiB and 10 MiB, three runs of the buttons and first keys, then the best, median and
worst of each. The locale (C.UTF-8 unless given) decides the code page the program starts in;
--code-page=N then switches to code page N (936, 950, 932, 949, 54936 or 65001) through the
代码页 submenu by keys before the measurements, checked on a short text.
With --accessibility the program runs with its accessibility bridge on, on a bus of its own,
and a listener takes the text and caret events a screen reader takes (through pyatspi, in
Debian's Python if this one lacks it), as under a desktop with a screen reader running.

A first key is the first edit of a box after a button filled it, the one that finds the text
as the button left it; it is taken back (Ctrl+Z, untimed) before the next box, so each button
still reads what the one before wrote. Clicks and keys go through XTest from this process, the
pointer moved and the button pressed beforehand, a click timed from its release, when a button
acts; with --xdotool-clicks a click is timed as earlier figures were, the pointer's move and
xdotool's own start (about 10-30 ms) included."""

import importlib.util
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from x11 import (Display, click, client_origin, cpu_seconds, memory_mib, find_window, get_clipboard, move_pointer,  # noqa: E402
                 numbered_lines, poll, run, set_clipboard, start, start_accessibility_bus, start_openbox,
                 start_xvfb, stop_all)
from code_page_locales import switch_probe  # noqa: E402

# Client-area points inside the controls.
BOXES = {"编辑框1": (200, 70), "编辑框2": (200, 250), "编辑框3": (200, 430)}
# Inside 编辑框1, clear of the caret at its left edge: the pasted text shows here.
PASTED_TEXT = (30, 10, 300, 120)
# What a screen reader asks to hear of text boxes; it takes each event and drops it.
LISTENER = """
import pyatspi
def heard(event):
    pass
pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:text-caret-moved",
                                       "object:text-selection-changed")
pyatspi.Registry.start()
"""
BUTTONS = {"按钮1 text to hex": (158, 165), "按钮2 hex to text": (158, 342), "按钮3 remove spaces": (356, 342)}


def switch_code_page(env, dpy, wid, number):
    """To code page number through the 代码页 submenu by keys, as the tests go (Shift+F10 in
    编辑框1, Up to the submenu, Right, Down to the entry, Return); checked by 按钮1 on a probe
    read back through the clipboard, since figures of the wrong code page would pass unnoticed.
    编辑框1 is left empty."""
    downs, probe, want = switch_probe(number)

    def keys(*names):
        for name in names:
            dpy.press(name)
            dpy.settle(wid)
    set_clipboard(env, probe)
    poll("the probe on the clipboard", lambda: get_clipboard(env) == probe)
    click(env, wid, *BOXES["编辑框1"])
    keys("shift+F10", "Up", "Right", *["Down"] * downs, "Return", "ctrl+a", "ctrl+v")
    click(env, wid, *BUTTONS["按钮1 text to hex"])
    click(env, wid, 200, 250)  # 编辑框2
    keys("ctrl+a", "ctrl+c")
    got = poll("the listing on the clipboard", lambda: (lambda t: t if t != probe else None)(get_clipboard(env)))
    if got != want:
        raise SystemExit(f"not in code page {number}: 按钮1 listed {got!r} for the probe, not {want!r}")
    click(env, wid, *BOXES["编辑框1"])
    keys("ctrl+a", "BackSpace")


def timed(dpy, wid, action, pid, drawn_in=None):
    """Wall time until the window answers, and the CPU time the process spent meanwhile (less
    disturbed by other work on the machine). Three pings in a row: the toolkit answers a ping
    as it reads it from the server, while the input read with it reaches the widgets a turn of
    the event loop later, and a second ping may be read before that turn. With drawn_in, a
    rectangle of the window, first until its pixels change: a paste answers pings while it
    reads the clipboard."""
    before = dpy.pixels(wid, *drawn_in) if drawn_in else None
    t, cpu = time.monotonic(), cpu_seconds(pid)
    action()
    if drawn_in:
        poll("the window drawn", lambda: dpy.pixels(wid, *drawn_in) != before, timeout=300, every=0.001)
    for _ in range(3):
        if not dpy.ping_answered(dpy.send_ping(wid), 300):
            raise AssertionError("the window did not answer a ping")
    return (time.monotonic() - t) * 1000, (cpu_seconds(pid) - cpu) * 1000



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
    options = [a for a in sys.argv[2:] if a.startswith("--")]
    # The locale decides the code page the program starts in: ja_JP.UTF-8 gives 932.
    locale = next((a.split("=", 1)[1] for a in options if a.startswith("--locale=")), "C.UTF-8")
    runs = int(next((a.split("=", 1)[1] for a in options if a.startswith("--runs=")), "3"))
    code_page = next((int(a.split("=", 1)[1]) for a in options if a.startswith("--code-page=")), None)
    xdotool_clicks = "--xdotool-clicks" in options
    sizes = [int(n) for n in sys.argv[2:] if not n.startswith("--")] or [1 << 20, 10 << 20]
    env = start_xvfb()
    try:
        start_openbox(env)
        if "--accessibility" in options:
            env = start_accessibility_bus(env)
            python = sys.executable if importlib.util.find_spec("pyatspi") else "/usr/bin/python3"
            start([python, "-c", LISTENER], env=env)
        for size in sizes:
            app = start([binary], env=dict(env, LANG=locale, LC_ALL=locale))
            wid = find_window(env, pid=app.pid)
            run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
            dpy = Display(env)
            if code_page:
                switch_code_page(env, dpy, wid, code_page)
            text = numbered_lines(size)
            set_clipboard(env, text)
            click(env, wid, *BOXES["编辑框1"])
            dpy.settle(wid)
            label = f"{len(text.encode('utf-8')):>9} bytes"
            figures = {}

            def step(name, action, drawn_in=None):
                ms, cpu = timed(dpy, wid, action, app.pid, drawn_in)
                figures.setdefault(name, []).append(ms)
                print(f"{label}  {name:<36} {ms:8.0f} ms  (CPU {cpu:.0f} ms)", flush=True)

            def click_button(point):
                if xdotool_clicks:
                    return lambda: click(env, wid, *point)
                x, y = client_origin(env, wid)
                move_pointer(env, x + point[0], y + point[1])
                # Pressed beforehand, as a finger rests on the button; a button acts when it
                # is released, and the figure starts there.
                dpy.button(True)
                time.sleep(0.05)

                def release():
                    dpy.button(False)
                    # The window manager holds a click until it has let it through to the
                    # window, which answers pings meanwhile: the server shows the button
                    # released once it has.
                    poll("the click let through", lambda: not dpy.buttons_down(), timeout=60, every=0.001)
                return release

            wait_idle(app.pid)
            # The window idle before the paste: the peak's growth over it is what the text costs.
            print(f"{label}  {'memory of the idle window':<36} {memory_mib(app.pid, 'VmRSS'):8.1f} MiB", flush=True)
            step("Ctrl+V into 编辑框1", lambda: dpy.press("ctrl+v"), drawn_in=PASTED_TEXT)
            wait_idle(app.pid)
            print(f"{label}  {'peak memory after the paste':<36} {memory_mib(app.pid, 'VmHWM'):8.1f} MiB", flush=True)
            for n in range(runs):
                for button, point in BUTTONS.items():
                    step(button, click_button(point))
                    if n == 0 and button.startswith("按钮1"):
                        print(f"{label}  {'peak memory after 按钮1':<36} {memory_mib(app.pid, 'VmHWM'):8.1f} MiB", flush=True)
                    wait_idle(app.pid)
                    for box, at in BOXES.items():
                        click(env, wid, *at)
                        dpy.settle(wid)
                        step(f"first key into {box} after {button[:3]}", lambda: dpy.press("x"))
                        dpy.press("ctrl+z")
                        dpy.settle(wid)
                        wait_idle(app.pid)
            click(env, wid, *BOXES["编辑框1"])
            dpy.settle(wid)
            step("a key in 编辑框1", lambda: dpy.press("x"))
            for key, name in (("Prior", "Page Up"), ("Next", "Page Down")):
                step(f"{name} in 编辑框1", lambda: dpy.press(key))
            print(f"{label}  {'peak memory':<36} {memory_mib(app.pid, 'VmHWM'):8.1f} MiB", flush=True)
            if runs > 1:
                print(f"{label}  over {runs} runs: best, median, worst", flush=True)
                for name, values in figures.items():
                    if len(values) > 1:
                        print(f"{label}  {name:<36} {min(values):8.0f} {statistics.median(values):8.0f} "
                              f"{max(values):8.0f} ms", flush=True)
            dpy.request_close(wid)
            app.wait(timeout=30)
            dpy.close()
    finally:
        stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())

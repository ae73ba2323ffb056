#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox with large texts, measured from outside: a paste, keys
and pages in 编辑框1, 按钮1 and the first key typed into the listing it wrote, each step from its
input until the window has answered two _NET_WM_PING in a row (Wine answers them on the
window's thread), and the CPU time the process spent on it. Keys go through XTest from this
process, so no tool's start is in their figures. Before each paste, clipboard_read.exe (built
beside marvek.exe) reads the same clipboard once: Wine's own share of a paste, the import from
the X clipboard, with no edit box behind it. Prints the figures; checks
nothing but a --code-page switch.
    wine_latency_bench.py MARVEK_EXE [--locale=LOCALE] [--code-page=N] [SIZE_MIB ...]     (default sizes: 1 10)
The locale (C.UTF-8 unless given) decides the ANSI code page, and so the code page the
program starts in: ja_JP.UTF-8 gives 932, zh_TW.UTF-8 950, ko_KR.UTF-8 949. --code-page=N then
switches to code page N (936, 950, 932, 949, 54936 or 65001) through the 代码页 submenu by keys
before the measurements."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "win32"))
import wine_window as w  # noqa: E402
import x11  # noqa: E402
from x11 import Display, cpu_seconds, find_window, start, start_openbox, start_xvfb  # noqa: E402
from code_page_locales import switch_probe  # noqa: E402


def text_of(mib):
    """Numbered lines of ASCII and Chinese, about mib MiB in UTF-8."""
    lines, total, i = [], 0, 0
    while total < mib << 20:
        line = f"{i:07d} 编辑 text 中文\n"
        lines.append(line)
        total += len(line.encode("utf-8"))
        i += 1
    return "".join(lines)


def switch_code_page(s, number):
    """To code page number through the 代码页 submenu by keys, as the tests go (Shift+F10 in
    编辑框1, Up to the submenu, Right, Down to the entry, Return); checked by 按钮1 on a probe
    read back through the clipboard, since figures of the wrong code page would pass unnoticed.
    编辑框1 is left empty."""
    downs, probe, want = switch_probe(number)
    s.click(w.BOX[1])
    s.keys("shift+F10", "Up", "Right", *["Down"] * downs, "Return")
    s.paste_into(1, probe)
    s.click(w.BUTTON[1])
    got = s.read(2)
    if got != want:
        raise SystemExit(f"not in code page {number}: 按钮1 listed {got!r} for the probe, not {want!r}")
    s.click(w.BOX[1])
    s.keys("ctrl+a", "BackSpace")


def main():
    exe = os.path.abspath(sys.argv[1])
    locale = next((a.split("=", 1)[1] for a in sys.argv[2:] if a.startswith("--locale=")), "C.UTF-8")
    code_page = next((int(a.split("=", 1)[1]) for a in sys.argv[2:] if a.startswith("--code-page=")), None)
    sizes = [int(s) for s in sys.argv[2:] if not s.startswith("--")] or [1, 10]
    env = w.wine_env(start_xvfb(), locale)
    start_openbox(env)
    try:
        w.prepare_prefix(env)
        app = start([w.WINE, exe], env=env)
        wid = find_window(env, "^Marvek$", timeout=60)
        dpy = Display(env)
        dpy.settle(wid)
        s = w.Session(env, dpy, wid)
        if code_page:
            switch_code_page(s, code_page)

        def step(what, action):
            cpu, t = cpu_seconds(app.pid), time.monotonic()
            action()
            dpy.settle(wid)
            print(f"{what}: {(time.monotonic() - t) * 1000:.0f} ms, CPU {(cpu_seconds(app.pid) - cpu) * 1000:.0f} ms",
                  flush=True)

        reader = os.path.join(os.path.dirname(exe), "clipboard_read.exe")
        for mib in sizes:
            s.put_clipboard(text_of(mib))
            if os.path.exists(reader):
                out = x11.call([w.WINE, reader], env=env, capture_output=True, text=True, timeout=120).stdout
                print(f"the platform's clipboard read alone, {mib} MiB: {out.strip()}", flush=True)
                s.put_clipboard(text_of(mib) + " ")  # anew, so the paste imports it again
            s.click(w.BOX[1])
            step(f"Ctrl+V paste, {mib} MiB", lambda: dpy.press("ctrl+v"))
            step(f"a typed key at {mib} MiB", lambda: dpy.press("x"))
            step(f"Page Up at {mib} MiB", lambda: dpy.press("Prior"))
            step(f"Page Down at {mib} MiB", lambda: dpy.press("Next"))
            step(f"按钮1 at {mib} MiB", lambda: w.click(env, wid, *w.BUTTON[1]))
            # The first edit of the listing 按钮1 wrote, taken back afterwards.
            s.click(w.BOX[2])
            step(f"first key into 编辑框2 after 按钮1 at {mib} MiB", lambda: dpy.press("x"))
            dpy.press("ctrl+z")
            dpy.settle(wid)
        cpu = cpu_seconds(app.pid)
        time.sleep(2)
        print(f"CPU after settling: {(cpu_seconds(app.pid) - cpu) * 1000:.0f} ms in 2 s", flush=True)
    finally:
        w.end_wine(env)


if __name__ == "__main__":
    main()

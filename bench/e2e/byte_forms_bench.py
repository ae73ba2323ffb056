#!/usr/bin/env python3
"""复制为 and 粘贴字节 timed from outside, in the real window under its own Xvfb and openbox:
a listing of random bytes pasted into 编辑框2, then Shift+F10, Y and each form's key with nothing
selected, until the window answers pings again, and the time xclip then takes to read the form;
each form of the same bytes put on the clipboard, then Shift+F10 and B over the whole listing,
until the window answers; last, a clipboard text of 100 MiB of hex digits, which 粘贴字节 refuses,
with the process's resident memory before and its peak after.

    bench/e2e/byte_forms_bench.py build/bin/marvek [MiB] [runs]

10 MiB of bytes unless given; each 粘贴字节 `runs` times (1 unless given), with the median and
every run's figures, as other work on the machine stretches single runs."""

import os
import random
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, HERE)
from x11 import Display, call, click, memory_mib, find_window, run, set_clipboard, start, start_openbox, start_xvfb, stop_all  # noqa: E402
from latency_bench import BOXES, timed, wait_idle  # noqa: E402



def c_array(data):
    lines = [", ".join(f"0x{b:02X}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    return "{\n    " + ",\n    ".join(lines) + "\n}"


def c_string(data):
    out = []
    for b in data:
        out.append(f"\\x{b:02X}")
    # Escapes only, 16 bytes a literal: the bytes are random, and the reader's time is the point.
    return "\n".join('"' + "".join(out[i:i + 16]) + '"' for i in range(0, len(out), 16))


def main():
    binary = sys.argv[1]
    mib = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    data = random.Random(42).randbytes(int(mib * (1 << 20)))
    listing = "".join(f"{b:02X} " for b in data)
    forms = {"a": c_array(data), "s": c_string(data), "u": "".join(f"%{b:02X}" for b in data), "h": data.hex().upper()}
    names = {"a": "C 数组", "s": "C 字符串", "u": "URL 编码", "h": "连续十六进制"}
    env = start_xvfb()
    try:
        start_openbox(env)
        app = start([binary], env=env)
        wid = find_window(env, pid=app.pid)
        run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
        dpy = Display(env)
        label = f"{len(data) / (1 << 20):.0f} MiB of bytes, a listing of {len(listing) / (1 << 20):.0f} MiB"
        set_clipboard(env, listing)
        click(env, wid, *BOXES["编辑框2"])
        dpy.settle(wid)
        ms, cpu = timed(dpy, wid, lambda: dpy.press("ctrl+v"), app.pid, drawn_in=(30, 190, 300, 100))
        wait_idle(app.pid)
        print(f"{label}: Ctrl+V of the listing into 编辑框2 {ms:8.0f} ms (CPU {cpu:.0f} ms)", flush=True)

        for key, name in names.items():
            click(env, wid, *BOXES["编辑框2"])
            dpy.settle(wid)
            dpy.press("shift+F10")
            dpy.settle(wid)
            dpy.press("y")
            dpy.settle(wid)
            ms, cpu = timed(dpy, wid, lambda: dpy.press(key), app.pid)
            t = time.monotonic()
            got = call(["xclip", "-selection", "clipboard", "-o"], env=env, capture_output=True, timeout=120).stdout
            read_ms = (time.monotonic() - t) * 1000
            print(f"{label}: 复制为 {name:<8} {ms:8.0f} ms (CPU {cpu:.0f} ms); xclip reads its "
                  f"{len(got) / (1 << 20):.1f} MiB in {read_ms:.0f} ms", flush=True)
            wait_idle(app.pid)

        for key, text in forms.items():
            set_clipboard(env, text)
            times = []
            for _ in range(runs):
                click(env, wid, *BOXES["编辑框2"])
                dpy.press("ctrl+a")
                dpy.press("shift+F10")
                dpy.settle(wid)
                times.append(timed(dpy, wid, lambda: dpy.press("b"), app.pid))
                wait_idle(app.pid)
            ms, cpu = sorted(times)[len(times) // 2]
            every = "" if runs == 1 else "; runs " + ", ".join(f"{m:.0f}" for m, _ in times)
            print(f"{label}: 粘贴字节 of {len(text) / (1 << 20):.0f} MiB as {names[key]:<8} "
                  f"{ms:8.0f} ms (CPU {cpu:.0f} ms){every}", flush=True)
        print(f"{label}: peak memory {memory_mib(app.pid, 'VmHWM'):.0f} MiB", flush=True)
        dpy.request_close(wid)
        app.wait(timeout=60)

        # A fresh window for the 100 MiB text, so that its peak is this one's.
        app = start([binary], env=env)
        wid = find_window(env, pid=app.pid)
        run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
        big = "0123456789ABCDEF" * (100 << 16)
        set_clipboard(env, big)
        click(env, wid, *BOXES["编辑框2"])
        dpy.settle(wid)
        wait_idle(app.pid)
        before = memory_mib(app.pid, "VmRSS")
        dpy.press("shift+F10")
        dpy.settle(wid)
        ms, cpu = timed(dpy, wid, lambda: dpy.press("b"), app.pid)
        print(f"100 MiB of hex digits on the clipboard: 粘贴字节 {ms:.0f} ms (CPU {cpu:.0f} ms); resident "
              f"{before:.0f} MiB before, peak {memory_mib(app.pid, 'VmHWM'):.0f} MiB after", flush=True)
        dpy.request_close(wid)
        app.wait(timeout=60)
        dpy.close()
    finally:
        stop_all()


if __name__ == "__main__":
    sys.exit(main())

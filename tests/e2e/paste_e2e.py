#!/usr/bin/env python3
"""A large text pasted into 编辑框1 of the real marvek window, the way a user does it: the text on
the X clipboard (xclip), Ctrl+A and Ctrl+V through XTest (xdotool) under Xvfb + openbox. Checks
that the caret ends in view, that the process goes idle, that no line runs on past its break,
that a key typed afterwards lands at the caret and that Ctrl+Z takes the key and then the paste
back, one step each. Prints how long the window took to answer. Synchronises by polling, and
knows that the window has handled all input so far when it answers a _NET_WM_PING.
Set MARVEK_E2E_SHOT=path.png to keep a screenshot of the window after the paste, and
MARVEK_PASTE_BYTES to paste another size than 1 MiB."""

import ctypes
import ctypes.util
import os
import select
import subprocess
import sys
import time

BINARY = sys.argv[1]
# 编辑框1 in the client area, and the part of it that holds text.
BOX = (2, 2, 400, 150)
INNER = (BOX[0] + 4, BOX[1] + 4, BOX[2] - 8, BOX[3] - 8)

procs = []
results = []


def start(args, env=None, **kw):
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    procs.append(p)
    return p


def run(args, env, check=True, timeout=30):
    r = subprocess.run(args, env=env, capture_output=True, timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{args} failed: {r.stderr.decode(errors='replace').strip()}")
    return r.stdout


def poll(what, fn, timeout=30.0, every=0.05):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = fn()
        if last:
            return last
        time.sleep(every)
    raise AssertionError(f"timed out waiting for {what} (last: {str(last)[:200]!r})")


def check(name, ok, detail=""):
    results.append(bool(ok))
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else f": {detail}"), flush=True)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
          pass_fds=(write_fd,))
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    env = dict(os.environ)
    env.pop("WAYLAND_DISPLAY", None)
    env["DISPLAY"] = ":" + number
    env["QT_QPA_PLATFORM"] = "xcb"
    env.setdefault("XDG_RUNTIME_DIR", "/tmp")
    return env


def find_window(env):
    def search():
        for wid in run(["xdotool", "search", "--name", "^Marvek$"], env, check=False).split():
            if b"IsViewable" in run(["xwininfo", "-id", wid], env, check=False):
                return wid.decode()
        return None
    return poll("the Marvek window", search, timeout=60)


def client_origin(env, wid):
    vals = {}
    for line in run(["xwininfo", "-id", wid], env).decode().splitlines():
        key, _, value = line.strip().partition(":")
        vals[key] = value.strip()
    return int(vals["Absolute upper-left X"]), int(vals["Absolute upper-left Y"])


class XEvent(ctypes.Structure):
    # XClientMessageEvent, padded to the size of the XEvent union.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class Pinger:
    """Sends _NET_WM_PING to the window; its answer comes to the root window once the program has
    handled every event that reached it before."""
    CLIENT_MESSAGE = 33
    # Answers go to the root window for StructureNotify (Qt) or SubstructureNotify listeners.
    NOTIFY_MASKS = (1 << 17) | (1 << 19)

    def __init__(self, env, wid):
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XInternAtom"):
            getattr(x, name).restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(env["DISPLAY"].encode())
        if not self.dpy:
            raise RuntimeError("cannot open the display")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.protocols = x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = x.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        x.XSelectInput(self.dpy, self.root, self.NOTIFY_MASKS)
        self.wid = int(wid)
        self.serial = 1000

    def ping(self, timeout=60.0):
        self.serial += 1
        ev = XEvent()
        ev.type = self.CLIENT_MESSAGE
        ev.window = self.wid
        ev.message_type = self.protocols
        ev.format = 32
        ev.data[0], ev.data[1], ev.data[2] = self.ping_atom, self.serial, self.wid
        self.x.XSendEvent(self.dpy, self.wid, 0, 0, ctypes.byref(ev))
        self.x.XFlush(self.dpy)
        deadline = time.monotonic() + timeout
        got = XEvent()
        while time.monotonic() < deadline:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(got))
                if (got.type == self.CLIENT_MESSAGE and got.message_type == self.protocols
                        and got.data[0] == self.ping_atom and got.data[1] == self.serial):
                    return
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], 0.05)
        raise AssertionError("the window did not answer a ping")

    def settled(self):
        """Both pings answered: the input and whatever it posted are handled."""
        self.ping()
        self.ping()


def set_clipboard(env, text):
    p = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=env, stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.communicate(text.encode("utf-8"), timeout=30)


def get_clipboard(env):
    r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=env, capture_output=True, timeout=30)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def box_pixels(env, wid, path):
    """The text area of 编辑框1 as rows of RGB bytes."""
    run(["import", "-window", wid, path], env)
    x, y, w, h = INNER
    raw = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                         capture_output=True).stdout
    return [raw[row * w * 3:(row + 1) * w * 3] for row in range(h)]


def make_text(size):
    """Numbered lines of ASCII and Chinese, each far narrower than the box."""
    lines = []
    total = 0
    i = 0
    while total < size:
        line = f"{i:06d} 编辑 text 中文\n"
        lines.append(line)
        total += len(line.encode("utf-8"))
        i += 1
    return "".join(lines)


def key(env, pinger, keys):
    t = time.monotonic()
    run(["xdotool", "key", "--clearmodifiers", keys], env)
    pinger.settled()
    return (time.monotonic() - t) * 1000


def copy_all(env, pinger, previous):
    """The box's whole text read back through Ctrl+A, Ctrl+C and the clipboard."""
    key(env, pinger, "ctrl+a")
    key(env, pinger, "ctrl+c")
    return poll("the box's text on the clipboard", lambda: (lambda s: s if s != previous else None)(get_clipboard(env)))


def main():
    env = start_xvfb()
    shot = f"/tmp/marvek_paste_e2e_{os.getpid()}.png"
    try:
        start(["openbox"], env=env)
        poll("openbox", lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in run(["xprop", "-root"], env, check=False),
             timeout=60)
        app = start([BINARY], env=env)
        wid = find_window(env)
        run(["xdotool", "windowactivate", "--sync", wid], env, check=False)
        pinger = Pinger(env, wid)
        cx, cy = client_origin(env, wid)
        run(["xdotool", "mousemove", "--sync", str(cx + 200), str(cy + 70), "click", "1"], env)
        run(["xdotool", "type", "--delay", "20", "typed first"], env)
        pinger.settled()

        text = make_text(int(os.environ.get("MARVEK_PASTE_BYTES", 1 << 20)))
        set_clipboard(env, text)
        key(env, pinger, "ctrl+a")
        took = key(env, pinger, "ctrl+v")
        print(f"Ctrl+V of {len(text.encode('utf-8'))} bytes answered after {took:.0f} ms", flush=True)
        if os.environ.get("MARVEK_E2E_SHOT"):
            run(["import", "-window", wid, os.environ["MARVEK_E2E_SHOT"]], env)

        # Idle: the process's CPU time stops growing (a little for the caret's blinking).
        def idle():
            before = cpu_seconds(app.pid)
            time.sleep(0.5)
            return cpu_seconds(app.pid) - before < 0.05
        try:
            poll("the process to go idle", idle, timeout=20, every=0)
            check("the process goes idle after the paste", True)
        except AssertionError as e:
            check("the process goes idle after the paste", False, str(e))

        # The caret, at the end of the text, blinks in view: two looks at the box differ.
        first = box_pixels(env, wid, shot)
        try:
            poll("the caret blinking in view", lambda: box_pixels(env, wid, shot) != first, timeout=5, every=0.1)
            check("the caret ends in view", True)
        except AssertionError:
            check("the caret ends in view", False, "the box did not change within 5 s")

        # Every line is far narrower than the box: ink in its right half means a line ran on
        # past its break (or a break was drawn).
        rows = box_pixels(env, wid, shot)
        half = INNER[2] // 2 * 3
        inked = [row for row in rows if any(b < 128 for b in row[half:])]
        check("no line runs on past its break", not inked, f"{len(inked)} rows with ink in the right half")

        took = key(env, pinger, "Z")
        print(f"a key typed after it answered after {took:.0f} ms", flush=True)
        got = copy_all(env, pinger, text)
        check("a key typed afterwards lands at the caret", got == text + "Z",
              f"{len(got)} chars, ends {got[-40:]!r}")

        key(env, pinger, "ctrl+z")
        t = time.monotonic()
        key(env, pinger, "ctrl+z")
        print(f"Ctrl+Z of the paste answered after {(time.monotonic() - t) * 1000:.0f} ms", flush=True)
        got = copy_all(env, pinger, got)
        check("Ctrl+Z takes back the key, then the whole paste", got == "typed first", repr(got[:80]))
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if os.path.exists(shot):
            os.remove(shot)
    passed = sum(1 for r in results if r)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and results else 1


if __name__ == "__main__":
    sys.exit(main())

"""What the tests of the real window under Xvfb share: their own X server and window manager, the
processes they start and stop, the clipboard, waits that return as soon as a state is reached,
PASS/FAIL lines, and the _NET_WM_PING round trip that tells when the window has handled all input
so far, with the polite close request (WM_DELETE_WINDOW) that a window manager would send. The X
parts go through libX11 by ctypes, as no Python X binding is installed."""

import atexit
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

_X = ctypes.CDLL(ctypes.util.find_library("X11"))
_X.XOpenDisplay.restype = ctypes.c_void_p
_X.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X.XDefaultRootWindow.restype = ctypes.c_ulong
_X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X.XInternAtom.restype = ctypes.c_ulong
_X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_X.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_X.XFlush.argtypes = [ctypes.c_void_p]
_X.XPending.argtypes = [ctypes.c_void_p]
_X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_X.XConnectionNumber.argtypes = [ctypes.c_void_p]
_X.XCloseDisplay.argtypes = [ctypes.c_void_p]
_X.XGetImage.restype = ctypes.c_void_p
_X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                         ctypes.c_ulong, ctypes.c_int]
_X.XFree.argtypes = [ctypes.c_void_p]
_X.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.POINTER(ctypes.c_ulong)] * 2 + \
    [ctypes.POINTER(ctypes.c_int)] * 4 + [ctypes.POINTER(ctypes.c_uint)]

# XTest, for keys sent without starting a process per key (xdotool's own start takes about
# 20 ms, which would hide a latency being measured).
_XTST = ctypes.CDLL(ctypes.util.find_library("Xtst"))
_XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_XTST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_X.XStringToKeysym.restype = ctypes.c_ulong
_X.XStringToKeysym.argtypes = [ctypes.c_char_p]
_X.XKeysymToKeycode.restype = ctypes.c_ubyte
_X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
_BUTTON_MASKS = 0x1F00  # Button1Mask to Button5Mask


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Image(ctypes.Structure):
    """The head of an XImage, as far as reading its pixels needs."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


# Every process a test starts, stopped by stop_all() in reverse order.
procs = []
# One entry per check: whether it passed.
results = []

# Every process a test starts goes into one process group of the test's own, led by a guard
# process that holds nothing but a pipe from the test. However the test's process ends (a
# ctest timeout kills it with SIGKILL, which no cleanup in it can catch), the pipe closes and
# the guard ends the group: SIGTERM first, so that X servers remove their locks and sockets,
# then SIGKILL for what is still there. Grandchildren (the clipboard owner xclip leaves
# behind, the accessibility bus's own daemons) stay in the group too. Last, the guard removes
# the test's scratch directory, where its files and its runtime directory are.
_GUARD = r"""
import os, shutil, signal, sys, time
for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(s, signal.SIG_IGN)
sys.stdin.buffer.read()
me = os.getpid()

def others():
    found = []
    for d in os.listdir("/proc"):
        if d.isdigit() and int(d) != me:
            try:
                with open(f"/proc/{d}/stat") as f:
                    state, _, group = f.read().rsplit(")", 1)[1].split()[:3]
            except (OSError, ValueError):
                continue
            if int(group) == me and state != "Z":
                found.append(int(d))
    return found

os.killpg(me, signal.SIGTERM)
deadline = time.monotonic() + 5
while others() and time.monotonic() < deadline:
    time.sleep(0.05)
for _ in range(20):
    left = others()
    if not left:
        break
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    time.sleep(0.05)
shutil.rmtree(sys.argv[1], ignore_errors=True)
"""
_guard = None
_scratch = None


def _exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


def group():
    """The id of the test's process group, made with its guard and scratch directory on first
    use. From then on SIGTERM, SIGINT and SIGHUP end the test through SystemExit, so that
    finally blocks and end() run."""
    global _guard, _scratch
    if _guard is None:
        _scratch = tempfile.mkdtemp(prefix="marvek_test_")
        _guard = subprocess.Popen([sys.executable, "-c", _GUARD, _scratch], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, process_group=0)
        atexit.register(end)
        for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            if signal.getsignal(s) in (signal.SIG_DFL, signal.default_int_handler):
                signal.signal(s, _exit_on_signal)
    return _guard.pid


def scratch(name):
    """A path in the test's scratch directory, which goes when the test ends, however it ends."""
    group()
    return os.path.join(_scratch, name)


def end():
    """Stops what start() started, then the rest of the group, and removes the scratch
    directory. Runs at exit; a signal that comes meanwhile no longer interrupts it."""
    global _guard, _scratch
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, signal.SIG_IGN)
    stop_all()
    if _guard is not None:
        _guard.stdin.close()
        try:
            _guard.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(_guard.pid, signal.SIGKILL)
            _guard.wait()
            shutil.rmtree(_scratch, ignore_errors=True)
        _guard = _scratch = None


# A session-bus address that leads nowhere. With none at all, libdbus autolaunches a bus through
# dbus-launch wherever dbus-x11 is installed (any desktop), and that bus outlives the test.
NO_SESSION_BUS = "unix:path=/nonexistent/marvek-test-has-no-session-bus"

# What a test's processes take over from whoever runs the test: the search path and the test
# runner's own settings (the leftover check's tag, sanitizer options, MARVEK_*). Nothing of the
# caller's session: display, clipboard, session or accessibility bus, input method, locale, home.
_PASSED_ON = ("PATH", "LD_LIBRARY_PATH")


def _passed_on(name):
    return name in _PASSED_ON or name.startswith("MARVEK_") or name.endswith("SAN_OPTIONS")


def base_env(locale="C.UTF-8"):
    """The environment every process of the test starts from: the locale given, a home, runtime
    and temporary directory in the test's scratch directory, and no display or session bus."""
    env = {k: v for k, v in os.environ.items() if _passed_on(k)}
    home = scratch("home")
    for d in (home, scratch("runtime"), scratch("tmp")):
        os.makedirs(d, mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_RUNTIME_DIR=scratch("runtime"), TMPDIR=scratch("tmp"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), LANG=locale, LC_ALL=locale,
               DBUS_SESSION_BUS_ADDRESS=NO_SESSION_BUS)
    return env


def popen(args, env=None, **kw):
    """subprocess.Popen in the test's process group; without env, in base_env()."""
    return subprocess.Popen(args, process_group=group(), env=base_env() if env is None else env, **kw)


def call(args, env=None, **kw):
    """subprocess.run in the test's process group; without env, in base_env()."""
    return subprocess.run(args, process_group=group(), env=base_env() if env is None else env, **kw)


def start(args, env=None, procs=procs, **kw):
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    p = popen(args, env=env, **kw)
    procs.append(p)
    return p


def stop_all(procs=procs):
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    procs.clear()


def poll(what, fn, timeout=30.0, every=0.05):
    """fn()'s first true value, as soon as there is one; AssertionError after timeout seconds."""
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


def check_until(name, fn, detail=lambda: "", timeout=30.0, every=0.05):
    """Passes as soon as fn() holds; fails with detail() if it does not within the timeout."""
    try:
        poll(name, fn, timeout, every)
        check(name, True)
        return True
    except AssertionError as e:
        check(name, False, f"{detail()} ({e})")
        return False


def summary():
    """Prints the count and gives the exit status: 0 when every check passed (and there was one)."""
    passed = sum(1 for r in results if r)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and results else 1


def start_xvfb(procs=procs, size="1024x768"):
    """Starts Xvfb on a display number the server picks; returns the environment for clients."""
    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-nolisten", "tcp"],
          procs=procs, pass_fds=(write_fd,))
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return dict(base_env(), DISPLAY=":" + number, QT_QPA_PLATFORM="xcb")


def start_openbox(env):
    """Starts openbox and waits until it manages the screen. One that exits on its way up is
    started again; its complaints are kept for the message should it never come up."""
    log = tempfile.TemporaryFile()
    wm = [start(["openbox"], env=env, stderr=log)]

    def up():
        if wm[0].poll() is not None:
            wm[0] = start(["openbox"], env=env, stderr=log)
            return False
        return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in run(["xprop", "-root"], env, check=False)
    try:
        # Generous: on a loaded machine (a sanitizer build beside it) openbox can take many seconds.
        poll("openbox", up, timeout=60)
    except AssertionError as e:
        log.seek(0)
        raise AssertionError(f"{e}; openbox said: {log.read().decode(errors='replace')[-2000:]}") from None
    return wm[0]


def find_window(env, name="^Marvek$", pid=None, timeout=60):
    """The id of the first shown window of that name."""
    return poll(f"the window {name}", lambda: (windows(env, name, pid) or [None])[0], timeout=timeout)


def set_clipboard(env, text):
    p = popen(["xclip", "-selection", "clipboard", "-i"], env=env, stdin=subprocess.PIPE,
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.communicate(text.encode("utf-8"), timeout=60)


def get_clipboard(env, timeout=30):
    """The clipboard's text; None when there is none, or when its owner leaves the request
    unanswered (Wine's, at times, under load), so that a poll asks again."""
    try:
        r = call(["xclip", "-selection", "clipboard", "-o"], env=env, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def start_accessibility_bus(env):
    """A session bus of its own with the accessibility bus launched on it; returns the
    environment for a program with its accessibility bridge on, as under a desktop with a
    screen reader running."""
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env, stdout=subprocess.PIPE,
                text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError("dbus-daemon did not start")
    env = dict(env, DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
    return env


def numbered_lines(size):
    """Numbered lines of ASCII and Chinese, each far narrower than an edit box, of at least size
    bytes in UTF-8: what people paste."""
    lines, total, i = [], 0, 0
    while total < size:
        line = f"{i:06d} 编辑 text 中文\n"
        lines.append(line)
        total += len(line.encode("utf-8"))
        i += 1
    return "".join(lines)


def cpu_seconds(pid):
    """User and system CPU time the process has used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_mib(pid, field):
    """A memory figure of the process from /proc/PID/status (VmRSS, VmHWM, VmSize ...), in MiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0


class Display:
    def __init__(self, env):
        self.dpy = _X.XOpenDisplay(env["DISPLAY"].encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + env["DISPLAY"])
        self.root = _X.XDefaultRootWindow(self.dpy)
        self.protocols = _X.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = _X.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.delete_atom = _X.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        # The window answers a ping by sending it back to the root window, to the clients that
        # select StructureNotify there (the toolkit's choice) or SubstructureNotify (what the
        # window-manager conventions name).
        _X.XSelectInput(self.dpy, self.root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        self.stamp = 1000

    def close(self):
        _X.XCloseDisplay(self.dpy)

    def _send(self, wid, atom, stamp):
        self._client_message(wid, wid, self.protocols, [atom, stamp, wid], 0)

    def _client_message(self, to, wid, message_type, data, mask):
        ev = _Event()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.window = wid
        ev.xclient.message_type = message_type
        ev.xclient.format = 32
        for i, value in enumerate(data):
            ev.xclient.data[i] = value
        _X.XSendEvent(self.dpy, to, 0, mask, ctypes.byref(ev))
        _X.XFlush(self.dpy)

    def toggle_wm_state(self, wid, state):
        """Asks the window manager to toggle a _NET_WM_STATE of the window, as a pager does. The
        window manager handles it after every input that reached it before."""
        self._client_message(self.root, wid, _X.XInternAtom(self.dpy, b"_NET_WM_STATE", 0),
                             [2, _X.XInternAtom(self.dpy, state.encode(), 0), 0, 1],
                             _SUBSTRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_REDIRECT_MASK)

    def send_ping(self, wid):
        self.stamp += 1
        self._send(wid, self.ping_atom, self.stamp)
        return self.stamp

    def ping_answered(self, stamp, timeout):
        """Whether the answer to the ping with this stamp arrives within timeout seconds."""
        deadline = time.monotonic() + timeout
        ev = _Event()
        while True:
            while _X.XPending(self.dpy):
                _X.XNextEvent(self.dpy, ctypes.byref(ev))
                if (ev.type == _CLIENT_MESSAGE and ev.xclient.message_type == self.protocols
                        and ev.xclient.data[0] == self.ping_atom and ev.xclient.data[1] == stamp):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([_X.XConnectionNumber(self.dpy)], [], [], min(left, 0.05))

    def settle(self, wid, timeout=60):
        """Returns once the window has handled every input sent so far, and what that input
        posted in turn: two pings answered in a row."""
        for _ in range(2):
            if not self.ping_answered(self.send_ping(wid), timeout):
                raise AssertionError("the window did not answer a ping")

    def buttons_down(self):
        """The pointer buttons the server holds as pressed."""
        root, child, state = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        xy = [ctypes.c_int() for _ in range(4)]
        _X.XQueryPointer(self.dpy, self.root, ctypes.byref(root), ctypes.byref(child),
                         *[ctypes.byref(v) for v in xy], ctypes.byref(state))
        return state.value & _BUTTON_MASKS

    def after_click(self, wid, timeout=60):
        """Returns once the window has handled a click sent through XTest. The window manager
        holds a click on a client window until it has focused and raised it; till then the
        window answers pings at once, and keys reach the control that had the focus before. The
        server shows the button released only once the click is let through."""
        poll("the click let through to the window", lambda: not self.buttons_down(), timeout=timeout, every=0.01)
        self.settle(wid, timeout)

    def pixels(self, wid, x, y, width, height):
        """The pixels of a rectangle of the window as the server holds them now, as bytes."""
        p = _X.XGetImage(self.dpy, wid, x, y, width, height, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not p:
            return b""
        image = _Image.from_address(p)
        data = ctypes.string_at(image.data, image.bytes_per_line * image.height)
        _X.XFree(image.data)
        _X.XFree(p)
        return data

    def button(self, down):
        """Presses or releases the first button where the pointer is, through XTest: no tool's
        start in the way of a figure that times a click."""
        _XTST.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        _X.XFlush(self.dpy)

    def request_close(self, wid):
        self._send(wid, self.delete_atom, 0)

    def press(self, chord):
        """Presses and releases a key chord such as "ctrl+v" or "Next" through XTest, in one
        flush, to the window that has the keyboard focus."""
        codes = []
        for name in chord.split("+"):
            name = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}.get(name, name)
            code = _X.XKeysymToKeycode(self.dpy, _X.XStringToKeysym(name.encode()))
            if not code:
                raise ValueError(f"no key for {name}")
            codes.append(code)
        for code in codes:
            _XTST.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            _XTST.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        _X.XFlush(self.dpy)


def run(args, env, check=True, timeout=20):
    r = call(args, env=env, capture_output=True, text=True, timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{args} failed: {r.stderr.strip()}")
    return r.stdout


def windows(env, name, pid=None):
    # Both conditions must hold: xdotool matches either by default.
    args = ["xdotool", "search", "--all", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + ["--name", name]
    return [int(w) for w in run(args, env, check=False).split()]


def client_origin(env, wid):
    """Where the window's client area starts on the screen. Under a window manager the
    window's own position (what xdotool's geometry gives) is that of its frame."""
    info = run(["xwininfo", "-id", str(wid)], env)
    at = {k.strip(): v for k, v in (line.split(":", 1) for line in info.splitlines() if ":" in line)}
    return int(at["Absolute upper-left X"]), int(at["Absolute upper-left Y"])


def move_pointer(env, x, y):
    """Moves the pointer to x, y on the screen and returns once it is there. xdotool's own wait
    (--sync) waits for a motion that never comes when the pointer is there already."""
    out = run(["xdotool", "getmouselocation", "--shell"], env)
    here = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if (int(here["X"]), int(here["Y"])) != (x, y):
        run(["xdotool", "mousemove", "--sync", str(x), str(y)], env)


def click(env, wid, x, y, repeat=1, dpy=None):
    """A click (repeat > 1: a double or more) at x, y of the window's client area; returns once
    the window has handled it, so that keys sent next reach what was clicked."""
    cx, cy = client_origin(env, wid)
    move_pointer(env, cx + x, cy + y)
    run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1"], env)
    own = dpy is None
    dpy = Display(env) if own else dpy
    try:
        dpy.after_click(int(wid))
    finally:
        if own:
            dpy.close()

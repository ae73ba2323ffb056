"""What the tests of the real window under Xvfb need beyond xdotool and xclip: their own X server,
the _NET_WM_PING round trip that tells when the window has handled all input so far, and the
polite close request (WM_DELETE_WINDOW) that a window manager would send. Through libX11 by
ctypes, as no Python X binding is installed."""

import ctypes
import ctypes.util
import os
import select
import subprocess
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

_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY_MASK = 1 << 17
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def start_xvfb(procs):
    """Starts Xvfb on a display number the server picks; returns the environment for clients."""
    read_fd, write_fd = os.pipe()
    procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                                   "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL))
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
        # select StructureNotify there (the toolkit's choice) or SubstructureNotify (the spec's).
        _X.XSelectInput(self.dpy, self.root, _STRUCTURE_NOTIFY_MASK | _SUBSTRUCTURE_NOTIFY_MASK)
        self.stamp = 1000

    def close(self):
        _X.XCloseDisplay(self.dpy)

    def _send(self, wid, atom, stamp):
        ev = _Event()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.window = wid
        ev.xclient.message_type = self.protocols
        ev.xclient.format = 32
        ev.xclient.data[0] = atom
        ev.xclient.data[1] = stamp
        ev.xclient.data[2] = wid
        _X.XSendEvent(self.dpy, wid, 0, 0, ctypes.byref(ev))
        _X.XFlush(self.dpy)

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

    def request_close(self, wid):
        self._send(wid, self.delete_atom, 0)


def run(args, env, check=True, timeout=20):
    r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    if check and r.returncode != 0:
        raise RuntimeError(f"{args} failed: {r.stderr.strip()}")
    return r.stdout


def windows(env, name, pid=None):
    # Both conditions must hold: xdotool matches either by default.
    args = ["xdotool", "search", "--all", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + ["--name", name]
    return [int(w) for w in run(args, env, check=False).split()]


def client_origin(env, wid):
    out = run(["xdotool", "getwindowgeometry", "--shell", str(wid)], env)
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"])


def click(env, wid, x, y):
    cx, cy = client_origin(env, wid)
    run(["xdotool", "mousemove", "--sync", str(cx + x), str(cy + y), "click", "1"], env)

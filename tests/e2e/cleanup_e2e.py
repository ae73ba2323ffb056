#!/usr/bin/env python3
"""What a test run starts goes with it on every path. The address-space sweep is the runner:
its first set-up fails on purpose (the clipboard read), or hangs there until the runner gets a
signal, SIGKILL included, which is what a ctest timeout sends. Each time, once the runner has
ended, no process of its run may be left, nor a file in its temporary directory, nor its X
server's lock or socket.

usage: cleanup_e2e.py LIMIT_SWEEP"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, summary  # noqa: E402

SWEEP = sys.argv[1]
# What goes wrong, the sweep's set-up fault, and the signal to the runner once it is in set-up.
CASES = [
    ("a set-up step fails", "fail", None),
    ("SIGTERM in set-up", "hang", signal.SIGTERM),
    ("SIGINT in set-up", "hang", signal.SIGINT),
    ("SIGHUP in set-up", "hang", signal.SIGHUP),
    ("SIGKILL in set-up, as a ctest timeout", "hang", signal.SIGKILL),
]


def tagged(tag):
    """The processes whose environment holds the tag, as "pid command line"."""
    found = []
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/environ", "rb") as f:
                if tag not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{d}/cmdline", "rb") as f:
                found.append(d + " " + f.read().replace(b"\0", b" ").decode(errors="replace").strip())
        except OSError:
            pass
    return found


def stale_display(number, tag):
    """The X server's lock and socket, when they are still there with no server of someone
    else's behind them."""
    lock, sock = f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"
    try:
        with open(lock) as f:
            holder = f.read().strip()
        if os.path.exists(f"/proc/{holder}") and not any(p.split()[0] == holder for p in tagged(tag)):
            return []
    except (OSError, ValueError):
        pass
    return [p for p in (lock, sock) if os.path.exists(p)]


def first_line(p, timeout):
    if not select.select([p.stdout], [], [], timeout)[0]:
        return ""
    return p.stdout.readline()


def case(what, fault, sig):
    tag_value = uuid.uuid4().hex
    tag = f"MARVEK_CLEANUP_TAG={tag_value}".encode()
    tmp = tempfile.mkdtemp(prefix="marvek_cleanup_")
    env = dict(os.environ, MARVEK_CLEANUP_TAG=tag_value, TMPDIR=tmp, MARVEK_SWEEP_SETUP_FAULT=fault)
    # Any binary without a sanitizer: the set-up never starts it.
    runner = subprocess.Popen([sys.executable, SWEEP, "/bin/true"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    try:
        line = first_line(runner, 60)
        display = line.rsplit(":", 1)[-1].strip() if "set-up fault" in line else None
        if sig is not None and display:
            os.kill(runner.pid, sig)
        code = runner.wait(timeout=60)
    finally:
        if runner.poll() is None:
            runner.kill()
            runner.wait()
    err = runner.stderr.read()
    check(f"{what}: the runner reached its set-up and ended with a failure", display and code != 0,
          f"first line {line!r}, exit status {code}, {err[-300:]!r}")
    # After a SIGKILL the guard cleans up on its own: give it the time it takes.
    deadline = time.monotonic() + 20
    while tagged(tag) and time.monotonic() < deadline:
        time.sleep(0.1)
    left = tagged(tag)
    check(f"{what}: no process is left", not left, "; ".join(left))
    files = os.listdir(tmp)
    check(f"{what}: no file is left in its temporary directory", not files, str(files))
    shutil.rmtree(tmp, ignore_errors=True)
    stale = stale_display(display, tag) if display else []
    check(f"{what}: no lock or socket of its X server is left", not stale, str(stale))


def main():
    for what, fault, sig in CASES:
        case(what, fault, sig)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs an end-to-end test of the Linux build, and one and a console test of the Windows build,
as a desktop user's shell would start them, a shell whose session would leak into them: DISPLAY
names another X server, where fcitx5 serves and an accessibility bus is announced; the input
method variables point at that fcitx5; LANG=ja_JP.UTF-8; no session-bus address, so libdbus
could autolaunch one. Each test must pass, and the other display's clipboard must still hold the
text put there first. What is left running afterwards is the caller's check (scripts/test).

usage: hostile_caller.py LINUX_BUILD WINDOWS_BUILD"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import input_method  # noqa: E402
import x11  # noqa: E402

# The tests, by build: the end-to-end ones type through an input method and read their results
# through the clipboard, where a leak would show; the last runs through cmake/wine-run, as every
# console test of the Windows build does.
TESTS = [(sys.argv[1], "^e2e_ime$"), (sys.argv[2], "^win32_ime_e2e$"), (sys.argv[2], "^win32_alloc_refusal_malloc$")]


def caller_env(desktop):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "DBUS_", "WAYLAND_"))}
    env.update(DISPLAY=desktop["DISPLAY"], XDG_RUNTIME_DIR=desktop["XDG_RUNTIME_DIR"], LANG="ja_JP.UTF-8", XMODIFIERS="@im=fcitx", QT_IM_MODULE="fcitx",
               GTK_IM_MODULE="fcitx")
    return env


def ctest(build, pattern, env):
    r = x11.call(["ctest", "--test-dir", build, "-R", pattern, "--output-on-failure", "--timeout", "300"],
                 env=env, capture_output=True, text=True, timeout=400)
    # A skipped test (fcitx5 missing) proves nothing here.
    ran = r.returncode == 0 and "Skipped" not in r.stdout and " Passed" in r.stdout
    x11.check(f"{pattern} in {build} passes under the hostile caller", ran, r.stdout[-3000:] + r.stderr[-1000:])


def main():
    desktop = x11.start_xvfb()
    input_method.start_fcitx5(desktop)
    desktop = x11.start_accessibility_bus(desktop)
    marker = f"the desktop's own clipboard {os.getpid()}"
    x11.set_clipboard(desktop, marker)
    x11.poll("the marker on the desktop's clipboard", lambda: x11.get_clipboard(desktop) == marker, timeout=10)

    env = caller_env(desktop)
    for build, pattern in TESTS:
        ctest(build, pattern, env)
    got = x11.get_clipboard(desktop)
    x11.check("the desktop's clipboard holds its text still", got == marker, repr(got))
    return x11.summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The real marvek window on a 1024 x 768 X server with openbox: placement, dragging by the
background (and not by a control's frame), minimise and restore, the clipboard round trip through
the first button (invisible characters included), arrow keys on a focused button, Alt+F4, and what
a screen reader reads through a real AT-SPI bus.
Starts its own Xvfb (on a display number the server picks) and window manager, and stops
everything it started. Synchronises by polling for the expected state, each with a timeout.
Set MARVEK_E2E_SHOT=path.png to keep screenshots of the screen after start-up and after use
(path-used.png)."""

import importlib.util
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import (Display, check, check_until, get_clipboard, poll, procs, run, set_clipboard, start,  # noqa: E402
                 start_openbox, start_xvfb, stop_all, summary)
import x11  # noqa: E402

BINARY = sys.argv[1]
OUTER = (416, 552)
START = (304, 108)  # ((1024 - 416) / 2, (768 - 552) / 2)


def find_window(env):
    return str(x11.find_window(env))


def client_rect(env, wid):
    info = run(["xwininfo", "-id", wid], env)
    vals = {}
    for line in info.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            if line.startswith(key + ":"):
                vals[key] = int(line.split(":")[1])
    return vals["Absolute upper-left X"], vals["Absolute upper-left Y"], vals["Width"], vals["Height"]


def frame_extents(env, wid):
    out = run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env, check=False)
    if "=" not in out:
        return (0, 0, 0, 0)
    left, right, top, bottom = (int(v) for v in out.split("=")[1].split(","))
    return left, right, top, bottom


def outer_rect(env, wid):
    x, y, w, h = client_rect(env, wid)
    left, right, top, bottom = frame_extents(env, wid)
    return x - left, y - top, w + left + right, h + top + bottom


MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x08, 0x10, 0x20
MWM_DECOR_TITLE, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x08, 0x20, 0x40


def motif_hints(env, wid):
    """flags, functions, decorations of _MOTIF_WM_HINTS, or None."""
    out = run(["xprop", "-id", wid, "_MOTIF_WM_HINTS"], env, check=False)
    if "=" not in out:
        return None
    return tuple(int(v, 0) for v in out.split("=")[1].split(",")[:3])


def wm_state(env, wid):
    out = run(["xprop", "-id", wid, "WM_STATE"], env, check=False)
    return "Iconic" if "Iconic" in out else "Normal" if "Normal" in out else "none"


def grab_client(env, wid, path):
    run(["import", "-window", wid, path], env)
    return path


def pixels(path, crop):
    return x11.call(["convert", path, "-crop", crop, "+repage", "rgb:-"], capture_output=True, timeout=60).stdout


def drag(env, start_xy, delta, until=None):
    """Presses at start_xy, moves by delta and releases. With until, keeps the pointer moving at
    the end point until until() holds (or the wait times out), since the window manager takes over
    the move only once the program has handled the press."""
    x, y = start_xy
    x11.move_pointer(env, x, y)
    run(["xdotool", "mousedown", "1"], env)
    steps = 10
    for i in range(1, steps + 1):
        run(["xdotool", "mousemove", str(x + delta[0] * i // steps), str(y + delta[1] * i // steps)], env)
    end = (x + delta[0], y + delta[1])
    try:
        if until:
            wiggle = [0]

            def reached():
                wiggle[0] ^= 1
                run(["xdotool", "mousemove", str(end[0] + wiggle[0]), str(end[1])], env)
                run(["xdotool", "mousemove", str(end[0]), str(end[1])], env)
                return until()
            poll("the drag to take effect", reached)
    except AssertionError:
        pass  # the caller checks where the window ended up
    finally:
        run(["xdotool", "mouseup", "1"], env)


def listing_of_paste(env, wid, text, listing, name, press=None):
    """Pastes text into 编辑框1, clicks 按钮1 (or sends the keys press from 编辑框1) and checks
    what 编辑框2 then holds, copied out through the clipboard."""
    run(["xdotool", "windowactivate", "--sync", wid], env, check=False)
    set_clipboard(env, text)
    x11.click(env, wid, 200, 70)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+v"], env)
    if press:
        run(["xdotool", "key", "--clearmodifiers"] + press, env)
    else:
        x11.click(env, wid, 158, 165)
    x11.click(env, wid, 200, 250)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+c"], env)
    check_until(name, lambda: get_clipboard(env) == listing, lambda: repr(get_clipboard(env)))


def with_window_manager(env):
    start_openbox(env)
    app = start([BINARY], env=env)
    wid = find_window(env)

    # Placement: the outer rectangle, frame and caption included, centred on the screen.
    check_until("outer rectangle at 304,108, 416 x 552", lambda: outer_rect(env, wid) == START + OUTER,
                lambda: str(outer_rect(env, wid)))
    if os.environ.get("MARVEK_E2E_SHOT"):
        run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"]], env)

    # The window manager offers no resize and no maximise.
    actions = run(["xprop", "-id", wid, "_NET_WM_ALLOWED_ACTIONS"], env, check=False)
    check("not resizable or maximisable",
          "_NET_WM_ACTION_RESIZE" not in actions and "MAXIMIZE" not in actions and "_NET_WM_ACTION_CLOSE" in actions,
          actions.strip())
    # What the program asks for: Motif functions and decorations with minimise and close but no
    # maximise (openbox still draws an inert maximise button for any fixed-size window; the
    # hints and the allowed actions are what the program controls).
    hints = motif_hints(env, wid)
    check("Motif hints offer minimise and close, no maximise",
          hints is not None and hints[0] & 3 == 3
          and hints[1] & MWM_FUNC_MINIMIZE and hints[1] & MWM_FUNC_CLOSE and not hints[1] & MWM_FUNC_MAXIMIZE
          and hints[2] & MWM_DECOR_MINIMIZE and hints[2] & MWM_DECOR_TITLE and not hints[2] & MWM_DECOR_MAXIMIZE,
          str(hints))
    # A double click on the caption bar, which maximises a resizable window, changes nothing.
    before_dc = outer_rect(env, wid)
    x11.move_pointer(env, before_dc[0] + 150, before_dc[1] + frame_extents(env, wid)[2] // 2)
    run(["xdotool", "click", "--repeat", "2", "--delay", "80", "1"], env)
    # The window manager has handled the clicks once it has handled a request sent after them.
    dpy = Display(env)
    for want in (True, False):
        dpy.toggle_wm_state(int(wid), "_NET_WM_STATE_ABOVE")
        poll("the window manager's answer", lambda: ("ABOVE" in run(["xprop", "-id", wid, "_NET_WM_STATE"], env,
                                                                   check=False)) == want)
    dpy.close()
    check("double click on the caption bar does not maximise",
          outer_rect(env, wid) == before_dc and "MAXIMIZED" not in run(["xprop", "-id", wid, "_NET_WM_STATE"], env,
                                                                        check=False),
          str(outer_rect(env, wid)))

    run(["xdotool", "windowactivate", "--sync", wid], env, check=False)
    cx, cy, cw, ch = client_rect(env, wid)

    # Drags that start on a control (inside 编辑框1, and on the 2-px frame of 编辑框1 and 编辑框2)
    # do not move the window; the following drag on the bare background between 按钮1 and 按钮4
    # moves it by exactly its own distance.
    for x, y in ((200, 70), (2, 70), (3, 70), (200, 2), (401, 250), (200, 326)):
        drag(env, (cx + x, cy + y), (60, 40))
    moved = lambda: outer_rect(env, wid)[:2] == (START[0] + 50, START[1] + 30)
    drag(env, (cx + 308, cy + 165), (50, 30), until=moved)
    check("drag by the background moves the window, a drag on a control or its frame does not", moved(),
          str(outer_rect(env, wid)))
    cx, cy, cw, ch = client_rect(env, wid)

    # Minimise and restore: the status bar is docked as before.
    before = grab_client(env, wid, x11.scratch("before.png"))
    bottom = f"{cw}x30+0+{ch - 30}"
    run(["xdotool", "windowminimize", "--sync", wid], env, check=False)
    poll("minimised", lambda: wm_state(env, wid) == "Iconic")
    run(["xdotool", "windowactivate", wid], env, check=False)
    # The state can say Normal a moment before the window is mapped again, and an unmapped
    # window cannot be grabbed.
    poll("restored", lambda: wm_state(env, wid) == "Normal"
         and "IsViewable" in run(["xwininfo", "-id", wid], env, check=False))
    check_until("status bar docked after minimise and restore",
                lambda: client_rect(env, wid)[2:] == (cw, ch) and pixels(grab_client(
                    env, wid, x11.scratch("after.png")), bottom) == pixels(before, bottom),
                lambda: str(client_rect(env, wid)))

    # Paste through the clipboard into 编辑框1, press 按钮1, copy 编辑框2 back out.
    run(["xdotool", "windowactivate", "--sync", wid], env, check=False)
    set_clipboard(env, "AB中")
    x11.click(env, wid, 200, 70)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+v"], env)
    x11.click(env, wid, 158, 165)
    x11.click(env, wid, 200, 250)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], env)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+c"], env)
    check_until("clipboard round trip: AB中 gives 41 42 D6 D0 ", lambda: get_clipboard(env) == "41 42 D6 D0 ",
                lambda: repr(get_clipboard(env)))

    # Characters the code page lacks, invisible ones included, each become one question mark.
    listing_of_paste(env, wid, "A\u200bB\u00adC\ufeffD", "41 3F 42 3F 43 3F 44 ",
                     "zero-width space, soft hyphen and byte-order mark give 3F each")

    # Arrow keys on a focused button move no focus: after Right and Down on 按钮1 (reached by Tab
    # from 编辑框1), Space still clicks 按钮1. Were the focus moved on to 按钮3, Space would
    # remove the spaces of the empty listing instead.
    x11.click(env, wid, 200, 250)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "Delete"], env)
    listing_of_paste(env, wid, "AB", "41 42 ", "arrow keys on a focused button leave the focus there",
                     press=["Tab", "Tab", "Tab", "Right", "Down", "space"])

    if os.environ.get("MARVEK_E2E_SHOT"):
        run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", "-used.png")], env)

    # Alt+F4 closes the window and the process ends with 0.
    run(["xdotool", "windowactivate", "--sync", wid], env, check=False)
    run(["xdotool", "key", "--clearmodifiers", "alt+F4"], env)
    try:
        code = app.wait(timeout=15)
        check("Alt+F4 ends the process with exit code 0", code == 0, f"exit code {code}")
    except subprocess.TimeoutExpired:
        check("Alt+F4 ends the process with exit code 0", False, "still running")


def without_window_manager(env):
    # With no frame at all, the client area is the whole outer size, at the same place.
    app = start([BINARY], env=env)
    wid = find_window(env)
    check_until("without a window manager the client area is 416 x 552 at 304,108",
                lambda: client_rect(env, wid) == START + OUTER, lambda: str(client_rect(env, wid)))
    app.terminate()
    app.wait(timeout=10)


BANNER = "Marvek - 代码页 936 (GBK) 文本与十六进制互转"

# Runs in a Python that has pyatspi (Debian's, when this one is another): prints the tree of the
# marvek application as the accessibility bus gives it, as JSON, or nothing while it is not there.
READ_TREE = r"""
import json, pyatspi

def node(acc, depth):
    n = {"role": acc.getRoleName(), "name": acc.name, "children": []}
    try:
        t = acc.queryText()
        n["text"] = t.getText(0, -1)
    except NotImplementedError:
        pass
    if depth < 8:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                n["children"].append(node(child, depth + 1))
    return n

for app in pyatspi.Registry.getDesktop(0):
    if app is not None and (app.name or "").lower().startswith("marvek"):
        print(json.dumps(node(app, 0)))
        break
"""


def atspi_python():
    if importlib.util.find_spec("pyatspi") is not None:
        return sys.executable
    return "/usr/bin/python3"


def nodes(tree):
    yield tree
    for child in tree["children"]:
        yield from nodes(child)


def with_accessibility_bus(env):
    env = x11.start_accessibility_bus(env)
    app = start([BINARY], env=env)
    find_window(env)

    def tree():
        r = x11.call([atspi_python(), "-c", READ_TREE], env=env, capture_output=True, text=True, timeout=30)
        if not r.stdout.strip():
            return None
        t = json.loads(r.stdout)
        # Wait until the window and its status bar are in the tree.
        return t if any(n["role"] == "status bar" for n in nodes(t)) else None

    try:
        t = poll("the program on the accessibility bus", tree, timeout=60)
    except AssertionError as e:
        check("the accessibility bus shows the window", False, str(e))
        return
    bars = [n for n in nodes(t) if n["role"] == "status bar"]
    check("a screen reader reads the banner as the status bar's text",
          len(bars) == 1 and bars[0].get("text") == BANNER, str(bars))
    boxes = [n for n in nodes(t) if n["role"] == "text"]
    inside = [(b["name"], [c["role"] for c in nodes(b) if c is not b]) for b in boxes]
    check("three edit boxes, with no scroll bars or fillers inside them",
          len(boxes) == 3 and all(not parts for _, parts in inside), str(inside))
    stray = [n["role"] for n in nodes(t) if n["role"] in ("scroll bar", "filler")]
    check("no scroll bar or filler anywhere in the window's tree", not stray, str(stray))
    app.terminate()
    app.wait(timeout=10)


def main():
    env = start_xvfb()
    try:
        without_window_manager(env)
        with_window_manager(env)
        with_accessibility_bus(env)
    finally:
        stop_all()
    return summary()


if __name__ == "__main__":
    sys.exit(main())

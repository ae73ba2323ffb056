#!/usr/bin/env python3
"""marvek.exe at 96, 144 and 192 DPI under Wine + Xvfb + openbox, Wine's DPI set as a person
sets it (LogPixels in the registry): the client area and every control where the description's
layout puts them scaled to the DPI, read by the window probe; the look's lines whole pixels in
their colours, read off a picture of the window; one round trip of 按钮1 at 192 DPI through the
real window, clicked where the scaled layout says; and at 96 DPI, the window told of a move to a
screen of 192 DPI (WM_DPICHANGED, which Wine itself never sends) and back.
Set MARVEK_E2E_SHOT=path.png to keep the pictures (path-144.png, path-192.png).
    win32_dpi_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
import win32_e2e as e2e  # noqa: E402
import wine_window  # noqa: E402

# The description's layout at 96 DPI by control id (the place in the description, from 1):
# left, top, width, height. 3 is the status bar, which docks itself.
DESIGN = {1: (320, 155, 72, 20), 2: (320, 332, 72, 20), 4: (18, 332, 280, 20), 5: (18, 155, 280, 20),
          6: (2, 354, 400, 150), 7: (2, 177, 400, 150), 8: (2, 2, 400, 150)}
STATUS_BAR = 3
NAMES = {1: "按钮4", 2: "按钮3", 3: "状态条1", 4: "按钮2", 5: "按钮1", 6: "编辑框3", 7: "编辑框2", 8: "编辑框1"}
BOX_ID = {1: 8, 2: 7, 3: 6}
BUTTON_ID = {1: 5, 2: 4, 3: 2, 4: 1}

# The look's colours, scheme 3, as the 96 DPI test has them.
EDIT_BORDER, WHITE, BUTTON_BORDER = (198, 197, 215), (255, 255, 255), (0, 60, 116)
GLOW_TOP, GLOW_BOTTOM = (206, 231, 255), (105, 130, 238)


def scale(v, dpi):
    """A design length at dpi, rounded to the nearest pixel as the platform's MulDiv does."""
    return (v * dpi + 48) // 96


def scaled(rect, dpi):
    """A rectangle scaled by its edges, so neighbours keep their gaps."""
    left, top, width, height = rect
    return (scale(left, dpi), scale(top, dpi), scale(left + width, dpi) - scale(left, dpi),
            scale(top + height, dpi) - scale(top, dpi))


def middle(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def layout(env):
    """The probe's reading: the client size and each control's id -> (left, top, width, height)."""
    lines = [line.split() for line in e2e.probe(env, "layout").splitlines()]
    client = next(tuple(map(int, f[1:])) for f in lines if f[0] == "client")
    return client, {int(f[0]): tuple(map(int, f[1:])) for f in lines if f[0].isdigit()}


def set_dpi(env, dpi):
    """Wine reads the DPI from the user's LogPixels as each program starts."""
    wine_window.subprocess_run([e2e.WINE, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env, timeout=60)


def check_layout(dpi, client, controls, client96, moved=False):
    """moved: the window was told of a new DPI that Wine does not give it, so Wine keeps its
    caption and the status bar's own metrics at the old DPI; its width and controls follow."""
    when = f"moved to {dpi} DPI," if moved else f"at {dpi} DPI"
    want_client = (scale(client96[0], dpi), scale(client96[1], dpi))
    got = client[0] if moved else client
    want = want_client[0] if moved else want_client
    check(f"{when} the client area is {'as wide as ' if moved else ''}the 96 DPI one scaled", got == want,
          f"{client} not {want_client}")
    wrong = [f"{NAMES[i]} at {controls.get(i)} not {scaled(r, dpi)}" for i, r in DESIGN.items()
             if controls.get(i) != scaled(r, dpi)]
    check(f"{when} every control has its place in the layout scaled", not wrong, "; ".join(wrong))
    bar, box3 = controls.get(STATUS_BAR), controls.get(6)
    docked = bar and bar[0] == 0 and bar[2] == client[0] and bar[1] + bar[3] == client[1]
    check(f"{when} the status bar spans the client area's bottom edge", docked, f"{bar} in {client}")
    if not moved:
        # Its font grows with the DPI, and the bar with it; it still leaves 编辑框3 whole.
        fits = bar and bar[3] >= scale(18, dpi) and bar[1] >= box3[1] + box3[3]
        check(f"{when} the status bar is as tall as its font and covers none of 编辑框3", fits, f"{bar}, 编辑框3 {box3}")


def check_look(dpi, shot, controls):
    """Lines of the look t whole pixels thick, t = dpi // 96: checked on both sides of each edge
    between two colours, so a line a pixel too thin or too thick, or blurred, shows."""
    t = dpi // 96
    rows = e2e.pixels(shot)
    box, b4, b1 = controls[BOX_ID[1]], controls[BUTTON_ID[4]], controls[BUTTON_ID[1]]
    bx, b4x, b1x = middle(box)[0], middle(b4)[0], middle(b1)[0]
    face = rows[b1[1] + b1[3] // 2][(b1[0] + b1[2] + b4[0]) // 2]  # the background between 按钮1 and 按钮4
    points = [(bx, box[1] - 1, face, "above 编辑框1"),
              (bx, box[1], EDIT_BORDER, "编辑框1's border, first row"),
              (bx, box[1] + t - 1, EDIT_BORDER, "编辑框1's border, last row"),
              (box[0] + t - 1, middle(box)[1], EDIT_BORDER, "编辑框1's border, left"),
              (bx, box[1] + t, WHITE, "编辑框1's ring, first row"),
              (bx, box[1] + 2 * t - 1, WHITE, "编辑框1's ring, last row"),
              (bx, box[1] + 2 * t, face, "编辑框1's inside"),
              (b4x, b4[1] + t - 1, face, "按钮4's outer ring"),
              (b4x, b4[1] + t, BUTTON_BORDER, "按钮4's border, first row"),
              (b4x, b4[1] + 2 * t - 1, BUTTON_BORDER, "按钮4's border, last row"),
              (b4[0], b4[1] + t, face, "按钮4's outer ring, left"),
              (b4[0] + 4 * t, b4[1] + 2 * t, WHITE, "按钮4's face, top"),
              (b4x, b4[1] + b4[3] - 2 * t, BUTTON_BORDER, "按钮4's border, bottom"),
              (b1x, b1[1] + 2 * t, GLOW_TOP, "按钮1's default glow, top"),
              (b1x, b1[1] + 3 * t - 1, GLOW_TOP, "按钮1's default glow, top, last row"),
              (b1x, b1[1] + b1[3] - 2 * t - 1, GLOW_BOTTOM, "按钮1's default glow, bottom")]
    wrong = [f"{what} at {x},{y}: {rows[y][x]} not {want}" for x, y, want, what in points if rows[y][x] != want]
    check(f"at {dpi} DPI the look's lines are {t} whole pixel(s) in their colours", not wrong, "; ".join(wrong))


def main():
    e2e.EXE, e2e.PROBE = (os.path.abspath(a) for a in sys.argv[1:3])
    # Room for the window at 192 DPI, twice its size at 96.
    base = start_xvfb(size="2048x1536")
    env = e2e.wine_env(base)
    start_openbox(env)
    try:
        e2e.prepare_prefix(env)
        app, dpy, wid = e2e.open_window(env)
        client96, controls = layout(env)
        wrong = [f"{NAMES[i]} at {controls.get(i)} not {r}" for i, r in DESIGN.items() if controls.get(i) != r]
        check("at 96 DPI every control has the description's place", not wrong, "; ".join(wrong))
        before = scratch("window-96.png")
        run(["import", "-window", str(wid), before], env)

        # To a screen of 192 DPI and back, as the system tells a window that moves there.
        def move_to(dpi):
            x11.call([e2e.WINE, e2e.PROBE, "dpi", str(dpi)], env=env, capture_output=True, timeout=30)
            dpy.settle(wid)
            return layout(env)
        client, controls = move_to(192)
        check_layout(192, client, controls, client96, moved=True)
        client, controls = move_to(96)
        after = scratch("window-96-again.png")
        run(["import", "-window", str(wid), after], env)
        a, b = e2e.pixels(before), e2e.pixels(after)
        # The caret may blink between the two pictures: at the start of 编辑框1's first line.
        caret = lambda x, y: x < 12 and y < 30
        moved = len(a) == len(b) and all(a[y][x] == b[y][x] or caret(x, y) for y in range(len(a)) for x in range(len(a[0])))
        check("moved to 192 DPI and back, the window is as it was, pixel for pixel", client == client96 and moved,
              f"client {client}, was {client96}")
        e2e.close_window(app, dpy, wid)

        for dpi in (144, 192):
            set_dpi(env, dpi)
            app, dpy, wid = e2e.open_window(env)
            client, controls = layout(env)
            check_layout(dpi, client, controls, client96)
            shot = scratch(f"window-{dpi}.png")
            run(["import", "-window", str(wid), shot], env)
            e2e.keep_shot(shot, f"-{dpi}")
            if all(i in controls for i in DESIGN):
                check_look(dpi, shot, controls)
            if dpi == 192:
                # Clicked where the scaled layout puts the boxes and the button.
                s = e2e.Session(env, dpy, wid, boxes={n: middle(scaled(DESIGN[i], dpi)) for n, i in BOX_ID.items()})
                s.paste_into(1, e2e.MIXED)
                s.click(middle(scaled(DESIGN[BUTTON_ID[1]], dpi)))
                got = s.read(2)
                check("at 192 DPI 按钮1 gives the code page 936 bytes of a mixed text", got == e2e.listing(e2e.MIXED),
                      f"{got!r} != {e2e.listing(e2e.MIXED)!r}")
            code = e2e.close_window(app, dpy, wid)
            check(f"at {dpi} DPI closing the window ends the process with exit code 0", code == 0, f"exit code {code}")
    finally:
        wine_window.end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

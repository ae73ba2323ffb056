#!/usr/bin/env python3
"""What desktop users expect of an edit box, in the real marvek window on its own Xvfb with openbox
and an AT-SPI bus, started under LANG=zh_CN.UTF-8 (whether or not that locale is installed): Ctrl+Y
redoes as Ctrl+Shift+Z does; the context menu speaks Chinese with its shortcuts beside the items;
a selection made by keys or by a double click is the X selection (PRIMARY), and a middle click
in 编辑框2 pastes it at the pointer as one undo step. Keys and clicks go through XTest (xdotool),
the X selection is read with xclip, the boxes and the menu over the accessibility bus. Set
MARVEK_E2E_SHOT=path.png to keep a screenshot of the open menu (path-menu.png)."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import x11 as e  # noqa: E402
from linked_e2e import BOX_AT, LISTING, SOURCE, atspi_python, read_state  # noqa: E402

BINARY = sys.argv[1]
# Typed into 编辑框1. Its second word spans x = 40 to 90 or so in the box's font, past the
# left margin.
TYPED = "redo meanwhile"
WORD_AT = (60, 8)

# Waits for a menu item of marvek's to take the focus, as a screen reader hears of it (the
# toolkit keeps popup menus out of the application's tree), and prints, as JSON, the names of
# that item's menu's items. Prints "ready" once it listens; gives up after 60 s.
MENU_LISTENER = r"""
import json, pyatspi
from gi.repository import GLib

def heard(ev):
    src = ev.source
    if not ev.detail1 or src is None or src.getRoleName() != "menu item":
        return
    if not (src.getApplication().name or "").lower().startswith("marvek"):
        return
    menu = src.parent
    items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    print(json.dumps([a.name for a in items if a.getRoleName() == "menu item"]), flush=True)
    pyatspi.Registry.stop()

pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
GLib.timeout_add_seconds(60, pyatspi.Registry.stop)
GLib.idle_add(lambda: print("ready", flush=True))
pyatspi.Registry.start()
"""


def keys(env, *names):
    e.run(["xdotool", "key", "--clearmodifiers"] + list(names), env)


def box_text(env, name):
    state = read_state(env)
    return state["boxes"][name]["text"] if state else None


def expect_text(env, name, what, want):
    e.check_until(what, lambda: box_text(env, name) == want, lambda: repr(box_text(env, name)))


def primary(env):
    r = e.call(["xclip", "-selection", "primary", "-o"], env=env, capture_output=True, timeout=30)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def redo(env, wid, display):
    e.click(env, wid, *BOX_AT[SOURCE])
    e.run(["xdotool", "type", "--delay", "20", TYPED], env)
    display.settle(wid)
    for undo_key, redo_key in (("ctrl+z", "ctrl+y"), ("ctrl+z", "ctrl+shift+z")):
        keys(env, undo_key)
        expect_text(env, SOURCE, f"{undo_key} takes the typing back", "")
        keys(env, redo_key)
        expect_text(env, SOURCE, f"{redo_key} after an undo restores the text", TYPED)


def context_menu(env, wid):
    e.click(env, wid, *BOX_AT[SOURCE])
    keys(env, "ctrl+z")  # something to redo, so that Down has an item to go to
    listener = e.start([atspi_python(), "-c", MENU_LISTENER], env=env, stdout=subprocess.PIPE, text=True)
    if listener.stdout.readline().strip() != "ready":
        raise RuntimeError("the menu listener did not start")
    x, y = e.client_origin(env, wid)
    e.move_pointer(env, x + BOX_AT[SOURCE][0], y + BOX_AT[SOURCE][1])
    e.run(["xdotool", "click", "3"], env)
    if os.environ.get("MARVEK_E2E_SHOT"):
        e.run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", "-menu.png")], env)
    keys(env, "Down")
    try:
        got = json.loads(listener.stdout.readline() or "[]")
    except ValueError:
        got = []
    # The bridge names an item by its text without the access key's "&". 编辑框1 has 乱码还原
    # above 代码页.
    want = ["撤销(U)\tCtrl+Z", "重做(R)\tCtrl+Shift+Z", "剪切(T)\tCtrl+X", "复制(C)\tCtrl+C",
            "粘贴(P)\tCtrl+V", "删除(D)", "全选(A)\tCtrl+A", "乱码还原", "代码页"]
    e.check("under LANG=zh_CN.UTF-8 the context menu reads 撤销 and the rest in Chinese, shortcuts beside",
            got == want, repr(got))
    keys(env, "Escape")
    keys(env, "ctrl+y")
    expect_text(env, SOURCE, "Esc closes the menu, and the box takes keys again", TYPED)


def middle_click(env, wid, display):
    # Selected by keys: "redo" at the start of 编辑框1.
    e.click(env, wid, *BOX_AT[SOURCE])
    keys(env, "ctrl+Home", *["shift+Right"] * 4)
    e.check_until("a selection made by keys is the X selection", lambda: primary(env) == "redo",
                  lambda: repr(primary(env)))
    x, y = e.client_origin(env, wid)
    e.move_pointer(env, x + BOX_AT[LISTING][0], y + BOX_AT[LISTING][1])
    e.run(["xdotool", "click", "2"], env)
    expect_text(env, LISTING, "a middle click in 编辑框2 pastes what was selected in 编辑框1", "redo")

    # Selected by a double click: the second word; pasted at the pointer, past the end of the text.
    e.click(env, wid, *WORD_AT, repeat=2)
    e.check_until("the word double-clicked is the X selection", lambda: primary(env) == "meanwhile",
                  lambda: repr(primary(env)))
    e.move_pointer(env, x + BOX_AT[LISTING][0], y + BOX_AT[LISTING][1])
    e.run(["xdotool", "click", "2"], env)
    expect_text(env, LISTING, "the second middle click pastes at the pointer", "redomeanwhile")
    keys(env, "ctrl+z")
    expect_text(env, LISTING, "one Ctrl+Z takes the middle click's paste back", "redo")
    expect_text(env, SOURCE, "the box the text came from keeps it", TYPED)


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        app_env = {k: v for k, v in env.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
        app_env["LANG"] = "zh_CN.UTF-8"
        e.start([BINARY], env=app_env)
        wid = e.find_window(env)
        display = e.Display(env)
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        e.run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
        redo(env, wid, display)
        context_menu(env, wid)
        middle_click(env, wid, display)
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""复制为 and 粘贴字节 in 编辑框2's context menu of the real marvek window, on its own Xvfb with
openbox and an AT-SPI bus, by keys alone: 欢迎光临A converted by 按钮1, then Shift+F10, the
submenu's access key Y and each form's (A, S, U, H) copy the listing in each form, read back with
xclip; a selection cut inside pieces copies the whole pieces; a screen reader hears both items
and the submenu's four. Then a C array, a C string, percent-encoding and continuous hex on the
clipboard, Shift+F10 and B, each give D6 D0 41 in place of the listing, 按钮2 gives 中A, one
Ctrl+Z takes the paste back; "hello world" leaves the box and the clipboard as they were and
the status bar says why. Last, 100 MiB of hex digits on the clipboard, more than the reader
takes: refused with a notice, the box and the clipboard as they were, and the process's peak
memory less than twice the text above what it held before. Set MARVEK_E2E_SHOT=path.png to keep a screenshot of the open submenu
(path-copy-as.png)."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import x11 as e  # noqa: E402
from desktop_conventions_e2e import MENU_LISTENER  # noqa: E402
from linked_e2e import BOX_AT, DECODED, HEX_TO_TEXT, LISTING, SOURCE, TEXT_TO_HEX, atspi_python, read_state  # noqa: E402

BINARY = sys.argv[1]

WELCOME = "欢迎光临A"
WELCOME_LISTING = "BB B6 D3 AD B9 E2 C1 D9 41 "
COPIES = [  # access key, what the clipboard then holds
    ("a", "{ 0xBB, 0xB6, 0xD3, 0xAD, 0xB9, 0xE2, 0xC1, 0xD9, 0x41 }"),
    ("s", '"\\xBB\\xB6\\xD3\\xAD\\xB9\\xE2\\xC1\\xD9" "A"'),
    ("u", "%BB%B6%D3%AD%B9%E2%C1%D9A"),
    ("h", "BBB6D3ADB9E2C1D941"),
]
PASTES = ["{0xd6, 0xd0, 0x41}", '"\\xD6\\xD0" "A"', "%D6%D0A", "D6D041"]


def keys(env, *names):
    e.run(["xdotool", "key", "--clearmodifiers"] + list(names), env)


def box(env, name):
    state = read_state(env)
    return state["boxes"][name]["text"] if state else None


def status(env):
    state = read_state(env)
    return state["status"] if state else None



def clipboard_size(env):
    r = e.call(["xclip", "-selection", "clipboard", "-o"], env=env, capture_output=True, timeout=60)
    return len(r.stdout) if r.returncode == 0 else None


def heard(env, wid, display, opening, *menu_keys):
    """The names of the menu items a screen reader hears once menu_keys are pressed in the
    menu that opening opens."""
    keys(env, *opening)
    display.settle(wid)
    listener = e.start([atspi_python(), "-c", MENU_LISTENER], env=env, stdout=subprocess.PIPE, text=True)
    if listener.stdout.readline().strip() != "ready":
        raise RuntimeError("the menu listener did not start")
    keys(env, *menu_keys)
    try:
        return json.loads(listener.stdout.readline() or "[]")
    except ValueError:
        return []


def copy_as(env, wid, display, form_key):
    display.settle(wid)
    keys(env, "shift+F10", "y", form_key)
    display.settle(wid)


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        proc = e.start([BINARY], env=env)
        wid = e.find_window(env, pid=proc.pid)
        display = e.Display(env)
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        e.run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)

        e.set_clipboard(env, WELCOME)
        e.poll("the clipboard", lambda: e.get_clipboard(env) == WELCOME)
        e.click(env, wid, *BOX_AT[SOURCE])
        keys(env, "ctrl+a", "ctrl+v")
        e.click(env, wid, *TEXT_TO_HEX)
        e.check_until("按钮1 lists 欢迎光临A", lambda: box(env, LISTING) == WELCOME_LISTING,
                      lambda: repr(box(env, LISTING)), timeout=15)

        # What a screen reader hears: the menu's items with the two new ones, then the submenu's.
        e.click(env, wid, *BOX_AT[LISTING])
        display.settle(wid)
        got = heard(env, wid, display, ["shift+F10"], "Down")
        e.check("a screen reader hears 复制为(Y) and 粘贴字节(B) in 编辑框2's menu, before 代码页",
                got[-3:] == ["复制为(Y)", "粘贴字节(B)", "代码页"], repr(got))
        keys(env, "Escape")
        display.settle(wid)
        got = heard(env, wid, display, ["shift+F10", "y"], "Down")
        e.check("and the four forms in the submenu that Y opens",
                got == ["C 数组(A)", "C 字符串(S)", "URL 编码(U)", "连续十六进制(H)"], repr(got))
        if os.environ.get("MARVEK_E2E_SHOT"):
            e.run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", "-copy-as.png")], env)
        keys(env, "Escape", "Escape")

        # Nothing selected: the whole listing, in each form.
        e.click(env, wid, *BOX_AT[LISTING])
        for form_key, want in COPIES:
            keys(env, "ctrl+End")
            copy_as(env, wid, display, form_key)
            e.check_until(f"Shift+F10, Y, {form_key.upper()} copies {want}", lambda: e.get_clipboard(env) == want,
                          lambda: repr(e.get_clipboard(env)), timeout=15)
        e.check_until("the status bar tells what was copied", lambda: "9 个字节" in (status(env) or ""),
                      lambda: repr(status(env)), timeout=15)

        # "B B6 D" selected: the pieces it cuts are taken whole.
        e.click(env, wid, *BOX_AT[LISTING])
        keys(env, "ctrl+Home", "Right", *["shift+Right"] * 6)
        copy_as(env, wid, display, "h")
        e.check_until("a selection that cuts pieces copies them whole", lambda: e.get_clipboard(env) == "BBB6D3",
                      lambda: repr(e.get_clipboard(env)), timeout=15)

        # Reading back: each form in place of the whole listing, one undoable edit.
        for text in PASTES:
            e.set_clipboard(env, text)
            e.poll("the clipboard", lambda: e.get_clipboard(env) == text)
            e.click(env, wid, *BOX_AT[LISTING])
            keys(env, "ctrl+a")
            display.settle(wid)
            keys(env, "shift+F10", "b")
            e.check_until(f"粘贴字节 of {text} gives D6 D0 41", lambda: box(env, LISTING) == "D6 D0 41 ",
                          lambda: repr(box(env, LISTING)), timeout=15)
            e.click(env, wid, *HEX_TO_TEXT)
            e.check_until("and 按钮2 gives 中A", lambda: box(env, DECODED) == "中A",
                          lambda: repr(box(env, DECODED)), timeout=15)
            e.click(env, wid, *BOX_AT[LISTING])
            keys(env, "ctrl+z")
            e.check_until("one Ctrl+Z takes the paste back", lambda: box(env, LISTING) == WELCOME_LISTING,
                          lambda: repr(box(env, LISTING)), timeout=15)

        # Text in none of the forms: nothing changes, and the status bar says so.
        e.set_clipboard(env, "hello world")
        e.poll("the clipboard", lambda: e.get_clipboard(env) == "hello world")
        e.click(env, wid, *BOX_AT[LISTING])
        keys(env, "ctrl+a")
        display.settle(wid)
        keys(env, "shift+F10", "b")
        e.check_until("粘贴字节 of hello world says why in the status bar",
                      lambda: "不是 C 数组" in (status(env) or ""), lambda: repr(status(env)), timeout=15)
        e.check("and leaves 编辑框2 as it was", box(env, LISTING) == WELCOME_LISTING, repr(box(env, LISTING)))
        e.check("and the clipboard", e.get_clipboard(env) == "hello world", repr(e.get_clipboard(env)))

        # More than the reader takes: refused, without holding the text more than once.
        big = "0123456789ABCDEF" * (100 << 16)
        e.set_clipboard(env, big)
        e.poll("the clipboard", lambda: clipboard_size(env) == len(big), timeout=60)
        e.click(env, wid, *BOX_AT[LISTING])
        keys(env, "ctrl+a")
        display.settle(wid)
        before = e.memory_mib(proc.pid, "VmRSS")
        keys(env, "shift+F10", "b")
        e.check_until("粘贴字节 of 100 MiB refuses it in the status bar",
                      lambda: f"{len(big)} 个字符" in (status(env) or ""), lambda: repr(status(env)), timeout=60)
        grown = e.memory_mib(proc.pid, "VmHWM") - before
        if "ASAN_OPTIONS" in os.environ:
            # A sanitizer's red zones and shadow grow with every block: no figure to hold it to.
            print(f"note: grown by {grown:.0f} MiB under the sanitizer, not checked")
        else:
            e.check("with the process grown by less than twice the text", grown < 2 * 100, f"{grown:.0f} MiB")
        e.check("and leaves 编辑框2 as it was", box(env, LISTING) == WELCOME_LISTING, repr(box(env, LISTING)))
        e.check("and the clipboard", clipboard_size(env) == len(big), repr(clipboard_size(env)))

        display.request_close(wid)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        display.close()
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

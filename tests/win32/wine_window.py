"""marvek.exe under Wine on the test's own X server, as the end-to-end tests of the Windows build
drive it: a fresh Wine prefix with the Chinese font linked in as a Chinese Windows has it, the
window started and closed, keys and clicks through xdotool, and a box's text read back through
Ctrl+A, Ctrl+C and the X clipboard."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import Display, click, find_window, get_clipboard, poll, run, scratch, set_clipboard, start  # noqa: E402
import x11  # noqa: E402

WINE = os.environ.get("MARVEK_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("MARVEK_WINESERVER", "/usr/lib/wine/wineserver")

# Points in the client area: the middle of each edit box and button.
BOX = {1: (200, 77), 2: (200, 252), 3: (200, 420)}
BUTTON = {1: (158, 165), 2: (158, 342), 3: (356, 342), 4: (356, 165)}
# Bare background, between 按钮1 and 按钮4.
BACKGROUND = (309, 165)

# Every font Wine may draw controls, menus and dialogs with is linked to the installed
# WenQuanYi font (Chinese, kana and Hangul), as Windows links its interface fonts to SimSun, MS
# UI Gothic or Gulim: Tahoma and MS Shell Dlg, the interface fonts of other code pages, and
# DejaVu Sans, which Wine takes where the prefix lacks them. With the first two alone, the
# buttons' captions drew as boxes once the prefix had run under another locale.
LINKED_FONTS = ["Tahoma", "MS Shell Dlg", "DejaVu Sans", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                "MS UI Gothic", "Gulim", "Segoe UI"]
_LINK = ",".join(f"{b:02x}" for b in "wqy-microhei.ttc,WenQuanYi Micro Hei\0\0".encode("utf-16-le"))
FONT_LINKS = ("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\n"
              + "".join(f'"{name}"=hex(7):{_LINK}\n' for name in LINKED_FONTS))


def listing(text):
    """What 按钮1 shows for a text: its bytes in code page 936, each as two digits and a space."""
    # Code page 936 has the euro sign at 80, which Python's GBK lacks.
    data = b"".join(b"\x80" if c == "\u20ac" else c.encode("gbk") for c in text.replace("\n", "\r\n"))
    return "".join(f"{b:02X} " for b in data)


def wine_env(env, locale="C.UTF-8"):
    """Wine takes the user's UI language from the locale variables."""
    env = dict(env)
    # Wine keeps its server's socket in a folder under TMPDIR: in the scratch directory, it goes
    # with the test.
    os.makedirs(scratch("winetmp"), exist_ok=True)
    env.update(WINEPREFIX=scratch("wineprefix"), TMPDIR=scratch("winetmp"), WINEDEBUG="-all", LC_ALL=locale, LANG=locale,
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def prepare_prefix(env):
    subprocess_run([WINE, "wineboot", "-i"], env, timeout=120)
    reg = scratch("fontlink.reg")
    with open(reg, "w", encoding="utf-16") as f:
        f.write(FONT_LINKS)
    subprocess_run([WINE, "regedit", "/S", reg], env, timeout=60)


def subprocess_run(args, env, timeout):
    x11.call(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
             timeout=timeout)



class Session:
    def __init__(self, env, dpy, wid, boxes=BOX):
        """boxes: where to click in each edit box, in client coordinates."""
        self.env, self.dpy, self.wid, self.boxes = env, dpy, wid, boxes
        self.pasted = False

    def keys(self, *keys):
        run(["xdotool", "key", "--clearmodifiers"] + list(keys), self.env)
        self.dpy.settle(self.wid)

    def click(self, at):
        click(self.env, self.wid, *at, dpy=self.dpy)

    def put_clipboard(self, text):
        """Text onto the X clipboard, once xclip has it there: xclip takes the selection only
        after set_clipboard returns, and taking it after the window's own copy would hide that."""
        set_clipboard(self.env, text)
        poll("xclip's text on the clipboard", lambda: get_clipboard(self.env) == text, timeout=10)

    def paste_into(self, box, text):
        # Wine's first clipboard import after a program starts at times brings nothing, the
        # caret in the right box: the X clipboard's owner went unseen. The first paste into a
        # window is made again with a new owner, and replaces what the first one brought.
        for again in range(1 if self.pasted else 2):
            if again:
                self.put_clipboard("\x01again")
            self.put_clipboard(text)
            self.click(self.boxes[box])
            self.keys("ctrl+a", "ctrl+v")
        self.pasted = True


    def read(self, box):
        """A box's whole text, through the clipboard; line breaks as X programs take them."""
        self.put_clipboard("\x01unread")
        self.click(self.boxes[box])
        self.keys("ctrl+a", "ctrl+c")
        try:
            got = poll(f"编辑框{box} on the clipboard", lambda: (lambda s: s if s != "\x01unread" else None)(get_clipboard(self.env, timeout=20)), timeout=30)
        except AssertionError:
            return ""  # an empty box copies nothing
        return got.replace("\r\n", "\n")



def open_window(env, exe):
    app = start([WINE, exe], env=env)
    wid = find_window(env, "^Marvek$", pid=None, timeout=60)
    dpy = Display(env)
    dpy.settle(wid)
    return app, dpy, wid


def close_window(app, dpy, wid):
    dpy.request_close(wid)
    try:
        return app.wait(timeout=30)
    except subprocess.TimeoutExpired:
        return None



def end_wine(env):
    """Ends every Wine process of the test's prefix and waits for its server to go."""
    x11.call([WINESERVER, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x11.call([WINESERVER, "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

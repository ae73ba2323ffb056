#!/usr/bin/env python3
"""The Windows build speaks the user's UI language, which Wine takes from the locale: marvek.exe
under Wine + Xvfb + openbox, started under each of seven locales in one fresh prefix. In each,
the notice 按钮1 gives for a character outside the code page is read from the status bar by
window_probe.exe, and the context menu of 编辑框1 is taken as a picture, which must differ from
the English one wherever the language is not English. Wine 8 reads no menu of another process
(GetMenuItemCount on the popup's menu gives -1), so the pictures are for a person to look at;
with the prefix's font links (wine_window.FONT_LINKS) every word in them has real glyphs, the
buttons' Chinese captions too, whichever locale ran before.
Set MARVEK_E2E_SHOT=path.png to keep the picture of each open menu (path-menu-LOCALE.png).
    languages_e2e.py MARVEK_EXE WINDOW_PROBE_EXE"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import (BOX, BUTTON, WINE, Session, close_window, end_wine, open_window,  # noqa: E402
                         prepare_prefix, wine_env)

EXE = PROBE = None
TEXT = "A\U0001F600"


ENGLISH_NOTICE = "Characters not in code page 936, written as 3F (?): 1; the first: U+1F600, character 2"
# In this order; Wine reports English (0409) for C.UTF-8 and de_DE, whose language the catalog
# lacks. Each with whether it speaks English and the notice for TEXT.
EXPECTED = [
    ("en_US.UTF-8", True, ENGLISH_NOTICE),
    ("de_DE.UTF-8", True, ENGLISH_NOTICE),
    ("C.UTF-8", True, ENGLISH_NOTICE),
    ("zh_CN.UTF-8", False, "1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符"),
    ("zh_TW.UTF-8", False, "1 個字元不在字碼頁 950 中，已寫為 3F (?)；第一個：U+1F600，第 2 個字元"),
    ("ko_KR.UTF-8", False, "코드 페이지 949에 없는 문자 1개를 3F (?)로 썼습니다. 첫 번째: U+1F600(2번째 문자)."),
    ("ja_JP.UTF-8", False, "コード ページ 932 にない 1 文字を 3F (?) として書き込みました。最初の文字: U+1F600 (2 文字目)。"),
]


def probe(env, what):
    return x11.call([WINE, PROBE, what], env=env, capture_output=True, timeout=30).stdout.decode()


def menu_shot(s, locale):
    """The open context menu of 编辑框1 as a picture, below and right of the pointer; closed
    again with Escape."""
    cx, cy = x11.client_origin(s.env, s.wid)
    x, y = cx + BOX[1][0], cy + BOX[1][1]
    x11.move_pointer(s.env, x, y)
    run(["xdotool", "click", "3"], s.env)
    time.sleep(1.0)  # the menu has no window of the program's to settle
    path = scratch(f"menu-{locale}.png")
    run(["import", "-window", "root", "-crop", f"220x200+{x}+{y}", "+repage", path], s.env)
    if os.environ.get("MARVEK_E2E_SHOT"):
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-menu-{locale}.png"))
    s.keys("Escape")
    return path


def differ(a, b):
    r = x11.call(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True, timeout=30)
    return r.returncode != 0


def main():
    global EXE, PROBE
    EXE, PROBE = (os.path.abspath(a) for a in sys.argv[1:3])
    base = start_xvfb()
    env = wine_env(base)
    start_openbox(env)
    try:
        prepare_prefix(env)
        english_menu = None
        for locale, english, want_notice in EXPECTED:
            local = wine_env(base, locale)
            app, dpy, wid = open_window(local, EXE)
            s = Session(local, dpy, wid)
            s.paste_into(1, TEXT)
            shot = menu_shot(s, locale)
            if english_menu is None:
                english_menu = shot
            elif not english:
                check(f"under {locale}: the context menu is not the English one", differ(english_menu, shot))
            s.click(BUTTON[1])
            check_until(f"under {locale}: 按钮1's notice reads {want_notice!r}",
                        lambda: probe(local, "status") == want_notice, lambda: repr(probe(local, "status")),
                        timeout=15)
            close_window(app, dpy, wid)
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

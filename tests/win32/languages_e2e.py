#!/usr/bin/env python3
"""The Windows build speaks the user's UI language, which Wine takes from the locale: marvek.exe
under Wine + Xvfb + openbox, started under each of seven locales in one fresh prefix. In each,
the context menus of 编辑框1 and 编辑框2 are read by window_probe.exe (inside the program, through
menu_probe_hook.dll: Wine 8 reads no menu of another process) and the notice 按钮1 gives for a
character outside the code page from the status bar. With the prefix's font links
(wine_window.FONT_LINKS) every word in the menu's picture has real glyphs, the buttons' Chinese
captions too, whichever locale ran before.
Set MARVEK_E2E_SHOT=path.png to keep the picture of each open menu (path-menu1-LOCALE.png,
path-menu2-LOCALE.png).
    languages_e2e.py MARVEK_EXE WINDOW_PROBE_EXE MENU_PROBE_HOOK_DLL"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, run, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import (BOX, BUTTON, WINE, Session, close_window, end_wine, open_window,  # noqa: E402
                         prepare_prefix, wine_env)

EXE = PROBE = HOOK = None
TEXT = "A\U0001F600"


def menu(*labels):
    """The items of 编辑框1's and of 编辑框2's menus as the menus hold them: the edit items with their
    Windows shortcuts and the separators, then 乱码还原 above 代码页 in 编辑框1's, and 复制为 and
    粘贴字节 in a block of their own before 代码页 in 编辑框2's."""
    undo, redo, cut, copy, paste, delete, select_all, repair, copy_as, paste_bytes, code_page = labels
    edit = [undo + "\tCtrl+Z", redo + "\tCtrl+Y", "", cut + "\tCtrl+X", copy + "\tCtrl+C", paste + "\tCtrl+V",
            delete, "", select_all + "\tCtrl+A", ""]
    return {1: edit + [repair, code_page], 2: edit + [copy_as, paste_bytes, "", code_page]}


ENGLISH = (menu("&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All", "Repair Garbled Text",
                "Cop&y As", "Paste &Bytes", "Code Page"),
           "Characters not in code page 936, written as 3F (?): 1; the first: U+1F600, character 2")
# Wine reports English (0409) as the UI language of C.UTF-8, and of de_DE, whose language the
# catalog lacks.
EXPECTED = [
    ("en_US.UTF-8", ENGLISH),
    ("de_DE.UTF-8", ENGLISH),
    ("C.UTF-8", ENGLISH),
    ("zh_CN.UTF-8", (menu("撤销(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)", "乱码还原",
                          "复制为(&Y)", "粘贴字节(&B)", "代码页"),
                     "1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符")),
    ("zh_TW.UTF-8", (menu("復原(&U)", "重做(&R)", "剪下(&T)", "複製(&C)", "貼上(&P)", "刪除(&D)", "全選(&A)", "亂碼還原",
                          "複製為(&Y)", "貼上位元組(&B)", "字碼頁"),
                     "1 個字元不在字碼頁 950 中，已寫為 3F (?)；第一個：U+1F600，第 2 個字元")),
    ("ko_KR.UTF-8", (menu("실행 취소(&U)", "다시 실행(&R)", "잘라내기(&T)", "복사(&C)", "붙여넣기(&P)", "삭제(&D)",
                          "모두 선택(&A)", "깨진 문자 복원", "다른 형식으로 복사(&Y)", "바이트 붙여넣기(&B)", "코드 페이지"),
                     "코드 페이지 949에 없는 문자 1개를 3F (?)로 썼습니다. 첫 번째: U+1F600(2번째 문자).")),
    ("ja_JP.UTF-8", (menu("元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(&D)",
                          "すべてを選択(&A)", "文字化けを復元", "形式を指定してコピー(&Y)", "バイトを貼り付け(&B)", "コード ページ"),
                     "コード ページ 932 にない 1 文字を 3F (?) として書き込みました。最初の文字: U+1F600 (2 文字目)。")),
]
# Characters only Simplified Chinese writes so among those the menus use, and Latin letters:
# what a Japanese, Korean or Traditional menu must not show before its shortcut.
SIMPLIFIED_ONLY = set("销复贴删选码页还为节")
OTHER_LANGUAGE_FREE = ("ja_JP.UTF-8", "ko_KR.UTF-8", "zh_TW.UTF-8")


def probe(env, what):
    return x11.call([WINE, PROBE, what], env=env, capture_output=True, timeout=30).stdout.decode()


def menu_items(s, locale, box):
    """The open context menu of the box, its items read by the probe inside the program; its
    picture kept when MARVEK_E2E_SHOT asks; closed again with Escape."""
    cx, cy = x11.client_origin(s.env, s.wid)
    x, y = cx + BOX[box][0], cy + BOX[box][1]
    x11.move_pointer(s.env, x, y)
    run(["xdotool", "click", "3"], s.env)
    items = None
    for _ in range(20):
        time.sleep(0.5)  # the menu has no window of the program's to settle
        r = x11.call([WINE, PROBE, "menu", HOOK], env=s.env, capture_output=True, timeout=30)
        if r.returncode == 0:
            items = r.stdout.decode().replace("\r\n", "\n").split("\n")[:-1]
            break
    if os.environ.get("MARVEK_E2E_SHOT"):
        path = scratch(f"menu{box}-{locale}.png")
        run(["import", "-window", "root", "-crop", f"220x200+{x}+{y}", "+repage", path], s.env)
        shutil.copy(path, os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-menu{box}-{locale}.png"))
    s.keys("Escape")
    return items


def main():
    global EXE, PROBE, HOOK
    EXE, PROBE, hook = (os.path.abspath(a) for a in sys.argv[1:4])
    HOOK = "Z:" + hook.replace("/", "\\")
    base = start_xvfb()
    env = wine_env(base)
    start_openbox(env)
    try:
        prepare_prefix(env)
        for locale, (want_menus, want_notice) in EXPECTED:
            local = wine_env(base, locale)
            app, dpy, wid = open_window(local, EXE)
            s = Session(local, dpy, wid)
            s.paste_into(1, TEXT)
            for box, want_menu in want_menus.items():
                got = menu_items(s, locale, box)
                check(f"under {locale}: the context menu of 编辑框{box} reads {want_menu[0]!r} … {want_menu[-1]!r}",
                      got == want_menu, repr(got))
                if locale in OTHER_LANGUAGE_FREE:
                    words = [item.split("\t")[0] for item in got or [] if item]
                    stray = [w for w in words if SIMPLIFIED_ONLY & set(w) or any(c.isascii() and c.isalpha() for c in
                                                                                 w.split("(")[0])]
                    check(f"under {locale}: no item of 编辑框{box}'s menu in Latin letters or Simplified Chinese",
                          bool(got) and not stray, repr(stray))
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

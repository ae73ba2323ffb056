#!/usr/bin/env python3
"""Marvek speaks the user's language: the real window started under each of seven locales on
its own Xvfb with openbox and an AT-SPI bus, whether or not the system has the locale
installed. In each, the context menu of 编辑框1 is read back over the accessibility bus (every
item, 乱码还原 and 代码页 among them, in that language, and none in another), then that of
编辑框2 with 复制为 and 粘贴字节, and the notice 按钮1 gives for
a character outside the code page is read from the status bar. Set MARVEK_E2E_SHOT=path.png to keep a screenshot of each open menu
(path-menu1-LOCALE.png, path-menu2-LOCALE.png) and of each notice (path-notice-LOCALE.png)."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import x11 as e  # noqa: E402
from desktop_conventions_e2e import MENU_LISTENER, keys  # noqa: E402
from linked_e2e import BOX_AT, LISTING, SOURCE, TEXT_TO_HEX, atspi_python, paste_into, read_state  # noqa: E402

BINARY = sys.argv[1]
# A character beyond the first plane, which no code page of the locales has but UTF-8.
TEXT = "A\U0001F600"

# What a person reads under each locale: the edit menu's items as the bridge names them (without
# the access key's "&"), then 乱码还原, 复制为, 粘贴字节 and 代码页, and the notice for TEXT in the
# locale's code page.
EXPECTED = {
    "ja_JP.UTF-8": (
        ["元に戻す(U)\tCtrl+Z", "やり直す(R)\tCtrl+Shift+Z", "切り取り(T)\tCtrl+X", "コピー(C)\tCtrl+C",
         "貼り付け(P)\tCtrl+V", "削除(D)", "すべてを選択(A)\tCtrl+A"],
        ("文字化けを復元", "形式を指定してコピー(Y)", "バイトを貼り付け(B)", "コード ページ"),
        "コード ページ 932 にない 1 文字を 3F (?) として書き込みました。最初の文字: U+1F600 (2 文字目)。"),
    "ko_KR.UTF-8": (
        ["실행 취소(U)\tCtrl+Z", "다시 실행(R)\tCtrl+Shift+Z", "잘라내기(T)\tCtrl+X", "복사(C)\tCtrl+C",
         "붙여넣기(P)\tCtrl+V", "삭제(D)", "모두 선택(A)\tCtrl+A"],
        ("깨진 문자 복원", "다른 형식으로 복사(Y)", "바이트 붙여넣기(B)", "코드 페이지"),
        "코드 페이지 949에 없는 문자 1개를 3F (?)로 썼습니다. 첫 번째: U+1F600(2번째 문자)."),
    "zh_TW.UTF-8": (
        ["復原(U)\tCtrl+Z", "重做(R)\tCtrl+Shift+Z", "剪下(T)\tCtrl+X", "複製(C)\tCtrl+C",
         "貼上(P)\tCtrl+V", "刪除(D)", "全選(A)\tCtrl+A"],
        ("亂碼還原", "複製為(Y)", "貼上位元組(B)", "字碼頁"),
        "1 個字元不在字碼頁 950 中，已寫為 3F (?)；第一個：U+1F600，第 2 個字元"),
    "zh_CN.UTF-8": (
        ["撤销(U)\tCtrl+Z", "重做(R)\tCtrl+Shift+Z", "剪切(T)\tCtrl+X", "复制(C)\tCtrl+C",
         "粘贴(P)\tCtrl+V", "删除(D)", "全选(A)\tCtrl+A"],
        ("乱码还原", "复制为(Y)", "粘贴字节(B)", "代码页"),
        "1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符"),
    "en_US.UTF-8": (
        ["Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "Delete",
         "Select All\tCtrl+A"],
        ("Repair Garbled Text", "Copy As", "Paste Bytes", "Code Page"),
        "Characters not in code page 936, written as 3F (?): 1; the first: U+1F600, character 2"),
}
# A language the catalog lacks speaks English; C names none and speaks the window's own.
EXPECTED["de_DE.UTF-8"] = EXPECTED["en_US.UTF-8"]
EXPECTED["C.UTF-8"] = EXPECTED["zh_CN.UTF-8"]


def menus(locale):
    """The context menus of 编辑框1 (乱码还原 above 代码页) and 编辑框2 (复制为 and 粘贴字节 before it)."""
    edit, (repair, copy_as, paste_bytes, code_page), _ = EXPECTED[locale]
    return {SOURCE: edit + [repair, code_page], LISTING: edit + [copy_as, paste_bytes, code_page]}


# Characters only Simplified Chinese writes so among those the menus use, and Latin letters:
# what a Japanese, Korean or Traditional menu must not show before its shortcut.
SIMPLIFIED_ONLY = set("销复贴删选码页还为节")
OTHER_LANGUAGE_FREE = ("ja_JP.UTF-8", "ko_KR.UTF-8", "zh_TW.UTF-8")

def shot(env, name):
    if os.environ.get("MARVEK_E2E_SHOT"):
        e.run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{name}.png")], env)


def menu_items(env, wid, locale, box):
    listener = e.start([atspi_python(), "-c", MENU_LISTENER], env=env, stdout=subprocess.PIPE, text=True)
    if listener.stdout.readline().strip() != "ready":
        raise RuntimeError("the menu listener did not start")
    x, y = e.client_origin(env, wid)
    e.move_pointer(env, x + BOX_AT[box][0], y + BOX_AT[box][1])
    e.run(["xdotool", "click", "3"], env)
    keys(env, "Down")
    try:
        got = json.loads(listener.stdout.readline() or "[]")
    except ValueError:
        got = []
    shot(env, f"menu{1 if box == SOURCE else 2}-{locale}")
    keys(env, "Escape")
    return got


def run_locale(env, locale):
    want_notice = EXPECTED[locale][2]
    app_env = {k: v for k, v in env.items() if k not in ("LANGUAGE", "LC_CTYPE", "LC_MESSAGES")}
    app_env.update(LANG=locale, LC_ALL=locale)
    proc = e.start([BINARY], env=app_env)
    wid = e.find_window(env, pid=proc.pid)
    display = e.Display(env)
    try:
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        e.run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)
        paste_into(env, wid, SOURCE, TEXT)
        e.check_until(f"under {locale}: the text is pasted", lambda: (read_state(env) or {}).get("boxes", {})
                      .get(SOURCE, {}).get("text") == TEXT, lambda: repr(read_state(env)))
        for box, want_menu in menus(locale).items():
            got = menu_items(env, wid, locale, box)
            display.settle(wid)
            e.check(f"under {locale}: the context menu of {box} reads {want_menu[0]!r} … {want_menu[-1]!r}",
                    got == want_menu, repr(got))
            if locale in OTHER_LANGUAGE_FREE:
                words = [item.split("\t")[0] for item in got]
                stray = [w for w in words if SIMPLIFIED_ONLY & set(w) or any(c.isascii() and c.isalpha() for c in
                                                                             w.split("(")[0])]
                e.check(f"under {locale}: no item of {box}'s menu in Latin letters or Simplified Chinese",
                        got and not stray, repr(stray))
        e.click(env, wid, *TEXT_TO_HEX)
        e.check_until(f"under {locale}: 按钮1's notice reads {want_notice!r}",
                      lambda: (read_state(env) or {}).get("status") == want_notice,
                      lambda: repr((read_state(env) or {}).get("status")))
        shot(env, "notice-" + locale)
    finally:
        display.request_close(wid)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        display.close()


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        for locale in EXPECTED:
            run_locale(env, locale)
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

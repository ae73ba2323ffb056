#!/usr/bin/env python3
"""乱码还原 in the real marvek window, on its own Xvfb with openbox and an AT-SPI bus, by keys
alone: a garbled text pasted into 编辑框1 through the X clipboard, the context menu from
Shift+F10, Up twice to 乱码还原, Right into its submenu and Return on the first candidate.
编辑框2 then holds the text's bytes in the code page it was wrongly read in, 编辑框3 the
recovered text, the status bar names both code pages, and selecting a character in 编辑框3
highlights its bytes in 编辑框2. For each of three classic cases, and for 锟斤拷 the submenu
offers nothing to choose. Set MARVEK_E2E_SHOT=path.png to keep a screenshot of the open
submenu (path-garble.png)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import x11 as e  # noqa: E402
import linked_e2e as le  # noqa: E402
from linked_e2e import DECODED, LISTING, SOURCE, expect, keys, linked, paste_into, read_state, shot  # noqa: E402

BINARY = sys.argv[1]

# Garbled text, what it was, the listing in the code page it was read in, both code pages.
CASES = [
    ("浜哄伐鏅鸿兘", "人工智能", "E4 BA BA E5 B7 A5 E6 99 BA E8 83 BD ", "65001", "936"),
    ("ÄãºÃ£¬ÊÀ½ç£¡", "你好，世界！", "C4 E3 BA C3 A3 AC CA C0 BD E7 A3 A1 ", "936", "1252"),
    ("鏃ユ湰瑾炪伄銉嗐偔銈广儓", "日本語のテキスト",
     "E6 97 A5 E6 9C AC E8 AA 9E E3 81 AE E3 83 86 E3 82 AD E3 82 B9 E3 83 88 ", "65001", "936"),
]


def open_garble_menu(env, wid):
    e.click(env, wid, *le.BOX_AT[SOURCE])
    keys(env, "ctrl+End")
    le.display.settle(wid)
    keys(env, "shift+F10")
    keys(env, "Up", "Up", "Right")
    le.display.settle(wid)


def scenario(env, wid):
    for garbled, original, listing, right, wrong in CASES:
        paste_into(env, wid, SOURCE, garbled)
        expect(env, f"{garbled!r} in 编辑框1", lambda s: s["boxes"][SOURCE]["text"] == garbled,
               lambda s: repr(s["boxes"][SOURCE]["text"]))
        open_garble_menu(env, wid)
        if garbled == CASES[0][0]:
            shot(env, "garble")
        keys(env, "Return")
        expect(env, f"{garbled!r}: 编辑框3 holds {original!r}, 编辑框2 its bytes in {wrong}",
               lambda s: s["boxes"][DECODED]["text"] == original and s["boxes"][LISTING]["text"] == listing,
               lambda s: f"编辑框2 {s['boxes'][LISTING]['text']!r}, 编辑框3 {s['boxes'][DECODED]['text']!r}")
        expect(env, f"{garbled!r}: the status bar names {right} and {wrong}",
               lambda s: f"代码页 {right}" in s["status"] and f"代码页 {wrong}" in s["status"],
               lambda s: repr(s["status"]))
        expect(env, f"{garbled!r}: 编辑框1 keeps the garbled text", lambda s: s["boxes"][SOURCE]["text"] == garbled,
               lambda s: repr(s["boxes"][SOURCE]["text"]))
        # The linked highlight as after 按钮2: the first character's bytes.
        first_bytes = listing[:3 * (3 if right == "65001" else 2)]
        le.select(env, wid, DECODED, 0, 1)
        expect(env, f"{garbled!r}: selecting {original[0]!r} in 编辑框3 highlights {first_bytes!r}",
               lambda s: (linked(s, LISTING) or (None,) * 3)[2] in (first_bytes, first_bytes.rstrip()),
               lambda s: repr(linked(s, LISTING)))

    # 锟斤拷: one line that says the original is lost, which Return does not choose.
    before = read_state(env)["boxes"][DECODED]["text"]
    paste_into(env, wid, SOURCE, "锟斤拷锟斤拷")
    open_garble_menu(env, wid)
    shot(env, "garble-lost")
    keys(env, "Return", "Escape", "Escape")
    le.display.settle(wid)
    expect(env, "锟斤拷 offers nothing to choose: 编辑框3 unchanged", lambda s: s["boxes"][DECODED]["text"] == before,
           lambda s: repr(s["boxes"][DECODED]["text"]))


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        e.start([BINARY], env=env)
        wid = e.find_window(env)
        le.display = e.Display(env)
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        scenario(env, wid)
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

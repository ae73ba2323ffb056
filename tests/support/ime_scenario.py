"""What a Chinese user types into the window through a real input method, for both builds: Latin
text on two lines, Ctrl+Space to pinyin, "zhongwen" and a space, 按钮1, Ctrl+Z, a composition
dropped with Escape, and 中文 again in an emptied box. Each build's test brings the typist that
drives its window and reads its boxes, with what it checks besides while the first composition
is up and once it is committed. Set MARVEK_E2E_SHOT=path.png to keep the screenshot taken while
composing."""

import os
import shutil

from x11 import check, check_until, run, scratch


def type_chinese(s, box, button):
    """s: the typist, with env (its X server's), click(point), keys(*chords), type_keys(word),
    read(box number), to_pinyin(), candidates() (the input method's list windows), and the hooks
    ready() after the first click into 编辑框1, composing() while the list is first up and
    committed() after the first commit. box and button: where to click in 编辑框1 and on 按钮1."""
    # Latin first, and on a second line, so that the caret is neither at the box's start nor on
    # its first line when the composition comes.
    s.click(box)
    s.ready()
    s.type_keys("ab")
    s.keys("Return")
    s.type_keys("cd")
    s.to_pinyin()
    s.type_keys("zhongwen")
    check_until("the candidate list is up while composing", s.candidates, timeout=10)
    shot = scratch("composing.png")
    run(["import", "-window", "root", shot], s.env)
    if os.environ.get("MARVEK_E2E_SHOT"):
        shutil.copy(shot, os.environ["MARVEK_E2E_SHOT"])
    s.composing()
    s.keys("space")
    s.committed()
    got = s.read(1)
    check("zhongwen and a space give 中文 after the typed text", got == "ab\ncd中文", repr(got))

    s.click(button)
    got = s.read(2)
    check("按钮1 lists the composed text's bytes", got == "61 62 0D 0A 63 64 D6 D0 CE C4 ", repr(got))

    # 中文 is one undo step of its own: the typed "cd" before it stays.
    s.click(box)
    s.keys("ctrl+End", "ctrl+z")
    got = s.read(1)
    check("one Ctrl+Z takes back the whole composition and nothing typed before it", got == "ab\ncd", repr(got))

    # A composition dropped with Escape inserts nothing, and the next one still commits.
    s.click(box)
    s.keys("ctrl+End")
    s.type_keys("zhong")
    check_until("composing again", s.candidates, timeout=10)
    s.keys("Escape")
    check_until("Escape closes the composition", lambda: not s.candidates(), timeout=10)
    got = s.read(1)
    check("a composition cancelled with Escape inserts nothing", got == "ab\ncd", repr(got))

    # The same in a box whose text the user has just replaced, which then holds 中文 alone.
    s.click(box)
    s.keys("ctrl+a", "BackSpace")
    s.type_keys("zhongwen")
    check_until("composing once more", s.candidates, timeout=10)
    s.keys("space")
    got = s.read(1)
    check("zhongwen and a space in an emptied box give 中文", got == "中文", repr(got))
    s.click(button)
    got = s.read(2)
    check("中文 alone gives D6 D0 CE C4", got == "D6 D0 CE C4 ", repr(got))

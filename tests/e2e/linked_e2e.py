#!/usr/bin/env python3
"""The linked highlight and the status bar's notices in the real marvek window, on its own Xvfb
with openbox and an AT-SPI bus: text pasted through the X clipboard, keys and clicks through
XTest, and what the window shows read back through the accessibility bus (each box's text, its
selection and the run of the linked attribute; the status bar's text). Waits by polling for each
expected state. Set MARVEK_E2E_SHOT=path.png to keep screenshots (path-notice.png,
path-line-break.png and path-highlight.png)."""

import importlib.util
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x11 as e  # noqa: E402
import catalog  # noqa: E402

BINARY = sys.argv[1]
BANNER = "Marvek - 代码页 936 (GBK) 文本与十六进制互转"

SOURCE, LISTING, DECODED = "源文本", "十六进制", "解码文本"
BOX_AT = {SOURCE: (200, 70), LISTING: (200, 250), DECODED: (200, 420)}
TEXT_TO_HEX, HEX_TO_TEXT, REMOVE_SPACES = (158, 165), (158, 342), (356, 165)

# Runs in a Python that has pyatspi: prints, as JSON, each edit box of the marvek window by its
# name (text, selection, and the runs that carry the linked highlight's colour) and the status
# bar's text.
READ_STATE = r"""
import json, pyatspi

def walk(acc, depth=0):
    yield acc
    if depth < 8:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                yield from walk(child, depth + 1)

state = {"boxes": {}}
for app in pyatspi.Registry.getDesktop(0):
    if app is None or not (app.name or "").lower().startswith("marvek"):
        continue
    for acc in walk(app):
        role = acc.getRoleName()
        if role == "status bar":
            state["status"] = acc.queryText().getText(0, -1)
        elif role == "text":
            t = acc.queryText()
            n = t.characterCount
            box = {"text": t.getText(0, -1), "selection": None, "linked": []}
            if t.getNSelections() > 0:
                box["selection"] = list(t.getSelection(0))
            offset = 0
            while offset < n:
                attrs, start, end = t.getAttributes(offset)
                # The bus passes the highlight's colour (bg-color); the name of the box it
                # belongs to is not among the attributes the toolkit's bridge passes on.
                if "bg-color" in attrs:
                    box["linked"].append([start, end, attrs])
                offset = max(end, offset + 1)
            state["boxes"][acc.name] = box
    break
print(json.dumps(state))
"""


def atspi_python():
    """A Python that has pyatspi: this one, or Debian's."""
    return sys.executable if importlib.util.find_spec("pyatspi") is not None else "/usr/bin/python3"


def read_state(env):
    r = e.call([atspi_python(), "-c", READ_STATE], env=env, capture_output=True, text=True, timeout=30)
    try:
        state = json.loads(r.stdout)
    except ValueError:
        return None
    if len(state.get("boxes", {})) != 3 or "status" not in state:
        return None
    # The boxes by their Simplified names, whatever language the window speaks.
    state["boxes"] = {catalog.source_of(name): box for name, box in state["boxes"].items()}
    return state


def linked(state, name):
    """The linked range of a box as (start, end, the text in it), or None."""
    runs = state["boxes"][name]["linked"]
    if not runs:
        return None
    start, end = runs[0][0], runs[-1][1]
    return start, end, state["boxes"][name]["text"][start:end]


# The X connection that pings the window, set once it is up.
display = None


def keys(env, *names):
    e.run(["xdotool", "key", "--clearmodifiers"] + list(names), env)


def paste_into(env, wid, name, text, replace=True):
    e.set_clipboard(env, text)
    e.poll("the clipboard", lambda: e.get_clipboard(env) == text)
    e.click(env, wid, *BOX_AT[name])
    if replace:
        keys(env, "ctrl+a")
    keys(env, "ctrl+v")


def select(env, wid, name, start, length):
    """As a person selects: a click into the box, Ctrl+Home, Right to the start, Shift+Right.
    start and length count caret steps, so CR LF is one."""
    e.click(env, wid, *BOX_AT[name])
    keys(env, "ctrl+Home")
    if start:
        keys(env, *["Right"] * start)
    if length:
        keys(env, *["shift+Right"] * length)
    display.settle(wid)  # every key handled before the state is read


def expect(env, name, want, describe):
    """Polls the bus until want(state) holds."""
    last = [None]

    def ok():
        last[0] = read_state(env)
        return last[0] is not None and want(last[0])
    return e.check_until(name, ok, lambda: describe(last[0]) if last[0] else "no state")


def highlights(env, wid, name, start, length, source, listing, decoded):
    select(env, wid, name, start, length)
    want = {SOURCE: source, LISTING: listing, DECODED: decoded}
    got = lambda s: {n: (linked(s, n) or (None,) * 3)[2] for n in want}  # noqa: E731
    expect(env, f"selecting {length} at {start} in {name} highlights {want}",
           lambda s: s["boxes"][name]["selection"] is not None and got(s) == want,
           lambda s: f"selection {s['boxes'][name]['selection']}, highlighted {got(s)}")


def shot(env, suffix):
    if os.environ.get("MARVEK_E2E_SHOT"):
        e.run(["import", "-window", "root", os.environ["MARVEK_E2E_SHOT"].replace(".png", f"-{suffix}.png")], env)


def scenario(env, wid):
    e.run(["xdotool", "windowactivate", "--sync", str(wid)], env, check=False)

    # The notice: characters outside the code page, then a messy listing; a clean text keeps
    # the banner, and any edit brings it back.
    paste_into(env, wid, SOURCE, "ab½c\U0001F600")
    e.click(env, wid, *TEXT_TO_HEX)
    expect(env, "the notice names the characters outside the code page",
           lambda s: s["status"] == "2 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+00BD，第 3 个字符"
           and s["boxes"][LISTING]["text"] == "61 62 3F 63 3F ", lambda s: repr(s["status"]))
    shot(env, "notice")
    e.click(env, wid, *BOX_AT[SOURCE])
    keys(env, "ctrl+End", "x")
    expect(env, "typing brings the banner back", lambda s: s["status"] == BANNER, lambda s: repr(s["status"]))
    paste_into(env, wid, LISTING, "41  4 G0 ")
    e.click(env, wid, *HEX_TO_TEXT)
    expect(env, "the notice names the odd pieces and the byte the code page cannot show",
           lambda s: s["status"] == "3 个片段不是两位十六进制数；第一个：空片段，第 4 个字符。"
           "1 个字节不能按代码页 936 显示，已显示为 U+FFFD；第一个：D0，第 2 个字符",
           lambda s: repr(s["status"]))
    paste_into(env, wid, SOURCE, "AB中")
    e.click(env, wid, *TEXT_TO_HEX)
    e.click(env, wid, *HEX_TO_TEXT)
    expect(env, "a clean text keeps the banner",
           lambda s: s["status"] == BANNER and s["boxes"][DECODED]["text"] == "AB中", lambda s: repr(s["status"]))

    # The linked highlight: ASCII, a two-byte character, CR LF and a "?" substitution.
    paste_into(env, wid, SOURCE, "A中")
    keys(env, "Return")
    paste_into(env, wid, SOURCE, "½x", replace=False)
    e.click(env, wid, *TEXT_TO_HEX)
    e.click(env, wid, *HEX_TO_TEXT)
    expect(env, "the listing and the decoded text",
           lambda s: s["boxes"][LISTING]["text"] == "41 D6 D0 0D 0A 3F 78 "
           and s["boxes"][DECODED]["text"] == "A中\r\n?x", lambda s: repr(s["boxes"]))
    highlights(env, wid, SOURCE, 0, 1, None, "41", "A")
    highlights(env, wid, SOURCE, 1, 1, None, "D6 D0", "中")
    highlights(env, wid, SOURCE, 2, 1, None, "0D 0A", "\r\n")
    shot(env, "line-break")
    highlights(env, wid, SOURCE, 3, 1, None, "3F", "?")
    shot(env, "highlight")
    highlights(env, wid, LISTING, 4, 1, "中", None, "中")   # half of a pair: the whole character
    highlights(env, wid, LISTING, 1, 4, "A中", None, "A中")
    highlights(env, wid, DECODED, 1, 2, "中\r\n", "D6 D0 0D 0A", None)
    highlights(env, wid, DECODED, 3, 1, "½", "3F", None)

    # A listing edited after the conversion belongs to neither box until 按钮2 decodes it.
    e.click(env, wid, *BOX_AT[LISTING])
    keys(env, "ctrl+End", "4")
    highlights(env, wid, SOURCE, 1, 1, None, None, None)
    e.click(env, wid, *HEX_TO_TEXT)
    highlights(env, wid, DECODED, 5, 1, None, "4", None)
    highlights(env, wid, LISTING, 3, 2, None, None, "中")


def main():
    env = e.start_xvfb()
    try:
        e.start_openbox(env)
        env = e.start_accessibility_bus(env)
        e.start([BINARY], env=env)
        wid = e.find_window(env)
        global display
        display = e.Display(env)
        e.poll("the window on the accessibility bus", lambda: read_state(env), timeout=60)
        scenario(env, wid)
    finally:
        e.stop_all()
    return e.summary()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""marvek.exe under Wine + Xvfb + openbox, read as a screen reader reads it: a probe program in
another process asks each control for its accessible object (AccessibleObjectFromWindow) and
listens to the window's events through an out-of-context WinEvent hook, while the window is
driven as a person would (xdotool keys and clicks, text through the X clipboard).
    accessibility_e2e.py MARVEK_EXE ACCESSIBILITY_PROBE_EXE"""

import json
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11 import check, check_until, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import BOX, BUTTON, WINE, Session, close_window, end_wine, open_window, prepare_prefix, wine_env  # noqa: E402

EXE = os.path.abspath(sys.argv[1])
PROBE = os.path.abspath(sys.argv[2])

ROLE_SYSTEM_TEXT = 42
STATE_SYSTEM_FOCUSED, STATE_SYSTEM_READONLY, STATE_SYSTEM_PROTECTED, STATE_SYSTEM_FOCUSABLE = 0x4, 0x40, 0x20000000, 0x100000
EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_TEXTSELECTIONCHANGED = 0x8005, 0x800E, 0x8014
OBJID_CLIENT = -4

# What a reader says for each box: the name and what it is for.
NAMES = {1: "源文本", 2: "十六进制", 3: "解码文本"}
# And for each button, by place (top row, then bottom row, left to right): what it does, not
# its caption with its arrows.
BUTTON_NAMES = ["文本转十六进制", "去空格（列表上方）", "十六进制转文本", "去空格（列表下方）"]
BANNER = "Marvek - 代码页 936 (GBK) 文本与十六进制互转"
NOTICE_EMOJI = "1 个字符不在代码页 936 中，已写为 3F (?)；第一个：U+1F600，第 2 个字符"


def listing(text):
    return "".join(f"{b:02X} " for b in text.encode("gbk"))


def controls(env):
    """Each child window as the probe reads it, keyed by 编辑框 number for the boxes (by their
    place from the top), "buttons" for the buttons (by place, row by row) and "status" for the
    status bar."""
    out = x11.call([WINE, PROBE, "controls"], env=env, capture_output=True, timeout=60).stdout.decode()
    rows = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
    boxes = sorted((r for r in rows if r.get("class") == "MarvekEditBox"), key=lambda r: r["at"][1])
    got = {i + 1: r for i, r in enumerate(boxes)}
    got["buttons"] = sorted((r for r in rows if r.get("class") == "Button"), key=lambda r: (r["at"][1], r["at"][0]))
    got.update({"status": r for r in rows if r.get("class") == "msctls_statusbar32"})
    return got


class Events:
    """The probe's hook running while a block of actions is done; afterwards the events in the
    order they came, each with what the object said (its name, value, state) when asked."""

    def __init__(self, env, ids):
        self.env, self.ids, self.stop = env, ids, scratch("stop-events")
        if os.path.exists(self.stop):
            os.remove(self.stop)

    def __enter__(self):
        self.proc = x11.popen([WINE, PROBE, "events", "Z:" + self.stop.replace("/", "\\")], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode()
        if '"ready"' not in line:
            raise AssertionError(f"the event probe did not start: {line!r}")
        self.lines, self.last = [], time.monotonic()

        def read():
            for raw in self.proc.stdout:
                self.lines.append(raw.decode())
                self.last = time.monotonic()
        self.reader = threading.Thread(target=read, daemon=True)
        self.reader.start()
        return self

    def __exit__(self, *exc):
        # The window tells of changes once its loop is back, and the hook hears of them a
        # moment later: done when the probe has had nothing to say for a second.
        deadline = time.monotonic() + 20
        while time.monotonic() - self.last < 1.0 and time.monotonic() < deadline:
            time.sleep(0.1)
        open(self.stop, "w").close()
        self.proc.wait(timeout=60)
        self.reader.join(timeout=10)
        events, said = {}, {}
        for line in self.lines:
            if not line.startswith("{"):
                continue
            e = json.loads(line)
            (said if "said" in e else events)[e["seq"]] = e
        self.list = []
        for seq in sorted(events):
            e = events[seq]
            e["box"] = self.ids.get(e["id"]) if e["class"] == "MarvekEditBox" else None
            e["said"] = said.get(seq, {}).get("said")
            self.list.append(e)
        return False

    def of(self, event, box):
        return [e for e in self.list if e["event"] == event and e["box"] == box and e["object"] == OBJID_CLIENT]


def main():
    base = start_xvfb()
    env = wine_env(base)
    start_openbox(env)
    try:
        prepare_prefix(env)
        # The program as a Chinese Windows runs it, whose user hears the names in Simplified
        # Chinese; the probe under C.UTF-8, which takes its UTF-8 arguments as they are.
        app, dpy, wid = open_window(wine_env(base, "zh_CN.UTF-8"), EXE)
        s = Session(env, dpy, wid)

        # Each box as a reader first finds it: an editable text with its name, empty, the first
        # one focused, none read-only or protected.
        got = controls(env)
        ids = {got[n]["id"]: n for n in (1, 2, 3)}
        for n in (1, 2, 3):
            c = got[n]["client"]
            state = c.get("state") or 0
            check(f"编辑框{n} is an editable text named {NAMES[n]}",
                  (c.get("role"), c.get("name"), c.get("value")) == (ROLE_SYSTEM_TEXT, NAMES[n], "")
                  and c.get("description") and state & STATE_SYSTEM_FOCUSABLE
                  and not state & (STATE_SYSTEM_READONLY | STATE_SYSTEM_PROTECTED), json.dumps(c, ensure_ascii=False))
            check(f"编辑框{n} is focused exactly when it has the focus",
                  bool(state & STATE_SYSTEM_FOCUSED) == (n == 1) == got[n]["focused"], json.dumps(got[n], ensure_ascii=False))
        names = [b["client"].get("name") for b in got["buttons"]]
        check("the buttons read the names of what they do", names == BUTTON_NAMES, json.dumps(names, ensure_ascii=False))
        status = got["status"]["client"]
        check("the status bar reads out the banner", BANNER in (status.get("name"), status.get("value")),
              json.dumps(status, ensure_ascii=False))

        # Typing: the focus, then each change with the text it made, then the selection.
        with Events(env, ids) as ev:
            s.click(BOX[3])
            s.click(BOX[1])
            s.keys("a", "b", "shift+Left")
        focus = [e["box"] for e in ev.list if e["event"] == EVENT_OBJECT_FOCUS]
        check("the focus event names each box the click moves to", focus == [3, 1], f"{focus}")
        said = (ev.of(EVENT_OBJECT_FOCUS, 1) or [{}])[-1].get("said") or {}
        check("on focus the box says its name, its role and that it is focused",
              said.get("name") == NAMES[1] and said.get("role") == ROLE_SYSTEM_TEXT
              and said.get("state", 0) & STATE_SYSTEM_FOCUSED, f"{said}")
        values = [(e["said"] or {}).get("value") for e in ev.of(EVENT_OBJECT_VALUECHANGE, 1)]
        # The probe asks when the event reaches it, by which time the next key may be in.
        check("each key typed raises a value change, the last with the whole text",
              len(values) == 2 and values[-1] == "ab", f"{values}")
        last_value = max(e["seq"] for e in ev.of(EVENT_OBJECT_VALUECHANGE, 1)) if values else 0
        check("Shift+Left after typing raises a text selection change",
              any(e["seq"] > last_value for e in ev.of(EVENT_OBJECT_TEXTSELECTIONCHANGED, 1)),
              f"{[(e['seq'], e['event'], e['box']) for e in ev.list]}")

        # The caret is the system's: where the box put it, in the box, moved by the typing.
        caret = controls(env)[1]
        rect = caret.get("caret_rect")
        check("the system caret stands in 编辑框1 after the typed text", rect and rect[0] > 3, f"{caret}")
        check("the selection Shift+Left made is there to read", caret.get("selection") == [1, 2], f"{caret}")
        # Wine 8 has no caret object (E_NOTIMPL); a system that has one must put it on the caret.
        obj = caret.get("caret") or {}
        if obj.get("error") != "0x80004001":
            x, y = caret["client"]["location"][:2]
            want = [x + rect[0], y + rect[1], rect[2] - rect[0], rect[3] - rect[1]]
            check("the caret object is where the caret is", obj.get("location") == want, f"{obj} not at {want}")

        # The lines as the box wraps them, asked as readers ask the platform's edit: together they
        # are the text, each starts where the box draws it, and the point gives back the position.
        text = "第一行\n" + "word " * 30 + "\n\nend"
        s.paste_into(1, text)
        s.keys("ctrl+Home", "Down", "shift+Right")
        out = x11.call([WINE, PROBE, "lines", str(got[1]["id"])], env=env, capture_output=True, timeout=60).stdout.decode()
        head, *lines = [json.loads(line) for line in out.splitlines() if line.startswith("{")]
        value = text.replace("\n", "\r\n")
        rebuilt = "".join(value[ln["start"]:(lines[i + 1]["start"] if i + 1 < len(lines) else len(value))]
                          for i, ln in enumerate(lines))
        gaps = {value[ln["start"] + ln["length"]:nxt["start"]] for ln, nxt in zip(lines, lines[1:])}
        check("the box's lines, wrapped, make up its text", len(lines) > 4 and rebuilt == value and gaps <= {"", "\r\n"},
              f"{head} {lines}")
        check("each line's start lies where the box draws it and back",
              all(ln["back"] == [ln["start"], i] and ln["at"][0] == lines[0]["at"][0] for i, ln in enumerate(lines))
              and all(b["at"][1] > a["at"][1] for a, b in zip(lines, lines[1:])), f"{lines}")
        check("the caret's line and what the selection leaves of it",
              (head["caret_line"], head["line_index"], head["length_left"]) == (1, lines[1]["start"], lines[1]["length"] - 1),
              f"{head}")

        # 按钮1 appends the listing piece by piece: one value change tells a reader of it all.
        text = "中文" * 1000
        s.paste_into(1, text)
        with Events(env, ids) as ev:
            s.click(BUTTON[1])
        changes = ev.of(EVENT_OBJECT_VALUECHANGE, 2)
        check("a listing of 4000 pieces raises one value change", len(changes) == 1, f"{len(changes)} events")
        check("the value change gives the whole listing", changes and (changes[-1]["said"] or {}).get("value") == listing(text),
              f"{len((changes[-1]['said'] or {}).get('value') or '') if changes else 0} characters")
        got = controls(env)
        check("the value of 编辑框2 is the listing", got[2]["client"].get("value") == listing(text))

        # A reader's user gives a box a new value, or empties it: each one edit, which Ctrl+Z
        # takes back.
        def set_value(text):
            r = x11.call([WINE, PROBE, "set", str(got[3]["id"]), text], env=env, capture_output=True, timeout=60)
            return b'"0x00000000"' in r.stdout
        def value():
            return controls(env)[3]["client"].get("value")
        said = "由读屏软件写入\n第二行"
        check("a new value can be given to a box", set_value(said) and s.read(3) == said, s.read(3))
        check("an empty value empties the box", set_value("") and value() == "", value())
        s.keys("ctrl+z")
        check("Ctrl+Z takes back the emptying", value() == said.replace("\n", "\r\n"), value())
        s.keys("ctrl+z")
        check("a second Ctrl+Z takes back the new value", value() == "", value())

        # A box made read-only says so and refuses a new value; made editable again, takes one.
        x11.call([WINE, PROBE, "readonly", str(got[3]["id"]), "1"], env=env, timeout=60, check=True)
        state = controls(env)[3]["client"].get("state") or 0
        refused = x11.call([WINE, PROBE, "set", str(got[3]["id"]), "x"], env=env, capture_output=True, timeout=60).stdout
        check("a read-only box says so and refuses a new value",
              state & STATE_SYSTEM_READONLY and b'"0x80070005"' in refused and value() == "", f"{state:#x} {refused}")
        x11.call([WINE, PROBE, "readonly", str(got[3]["id"]), "0"], env=env, timeout=60, check=True)
        check("made editable again, the box takes a new value",
              not (controls(env)[3]["client"].get("state") or 0) & STATE_SYSTEM_READONLY and set_value("y") and value() == "y")

        # A notice in the status bar is read out in place of the banner.
        s.paste_into(1, "A\U0001F600B")
        s.click(BUTTON[1])
        check_until("the status bar reads out a notice", lambda: controls(env)["status"]["client"].get("name") == NOTICE_EMOJI,
                    lambda: json.dumps(controls(env)["status"], ensure_ascii=False), timeout=10)

        code = close_window(app, dpy, wid)
        check("the window closes with exit code 0 after being read", code == 0, f"exit code {code}")
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

"""Marvek's catalog (po/*.po) as the end-to-end tests read it: each message's text in each
language, and the Simplified text (the source) of a text given in any of them, so that a test
finds the boxes by name whatever language the window speaks."""

import ast
import os

PO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "po")
# The catalog's languages by their .po file; Simplified Chinese is the source (the msgids).
LANGUAGES = ("zh_TW", "ja", "ko", "en")


def _read(path):
    entries, entry, field = {}, {}, None
    with open(path, encoding="utf-8") as f:
        for line in list(f) + [""]:
            line = line.strip()
            if line.startswith(("msgctxt ", "msgid ", "msgstr ")):
                field, _, value = line.partition(" ")
                entry[field] = ast.literal_eval(value)
            elif line.startswith('"') and field:
                entry[field] += ast.literal_eval(line)
            elif not line:
                if entry.get("msgctxt"):
                    entries[entry["msgctxt"]] = (entry["msgid"], entry["msgstr"])
                entry, field = {}, None
    return entries


def messages():
    """{id: {"zh_CN": text, "zh_TW": text, ...}}"""
    out = {}
    for lang in LANGUAGES:
        for mid, (source, text) in _read(os.path.join(PO_DIR, lang + ".po")).items():
            out.setdefault(mid, {"zh_CN": source})[lang] = text
    return out


def source_of(text):
    """The Simplified text of a message given in any language; the text itself if none has it."""
    for texts in messages().values():
        if text in texts.values():
            return texts["zh_CN"]
    return text


def text(mid, lang, *args):
    """The message's text in a language ("zh_CN" for the source), %1, %2 ... replaced by args."""
    out = messages()[mid][lang]
    for n, arg in reversed(list(enumerate(args, 1))):
        out = out.replace(f"%{n}", arg)
    return out

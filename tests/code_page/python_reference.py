#!/usr/bin/env python3
"""The project's own GB18030 and UTF-8 tables against a second, independent source: Python's
codecs. UTF-8 must agree on every scalar value. Python's gb18030 follows GB 18030-2000, so it
must agree everywhere but the codes later editions moved: A8BC with 81 35 F4 37 (2005), and
the 18 two-byte codes of 2022 with the four-byte codes their characters had.

    python_reference.py CODE_PAGE_DUMP_PROGRAM"""

import os
import subprocess
import sys
import tempfile

# Code point: (ours, Python's), as hex.
MOVED = {0x1E3F: ("a8bc", "8135f437"), 0xE7C7: ("8135f437", "a8bc")}
for two, char, four, pua in [
        ("a6d9", 0xFE10, "84318236", 0xE78D), ("a6da", 0xFE12, "84318238", 0xE78E),
        ("a6db", 0xFE11, "84318237", 0xE78F), ("a6dc", 0xFE13, "84318239", 0xE790),
        ("a6dd", 0xFE14, "84318330", 0xE791), ("a6de", 0xFE15, "84318331", 0xE792),
        ("a6df", 0xFE16, "84318332", 0xE793), ("a6ec", 0xFE17, "84318333", 0xE794),
        ("a6ed", 0xFE18, "84318334", 0xE795), ("a6f3", 0xFE19, "84318335", 0xE796),
        ("fe59", 0x9FB4, "82359037", 0xE81E), ("fe61", 0x9FB5, "82359038", 0xE826),
        ("fe66", 0x9FB6, "82359039", 0xE82B), ("fe67", 0x9FB7, "82359130", 0xE82C),
        ("fe6d", 0x9FB8, "82359131", 0xE832), ("fe7e", 0x9FB9, "82359132", 0xE843),
        ("fe90", 0x9FBA, "82359133", 0xE854), ("fea0", 0x9FBB, "82359134", 0xE864)]:
    MOVED[char] = (two, four)
    MOVED[pua] = (four, two)


def read_dump(path):
    """The bytes of each code point in code pages 54936 and 65001."""
    tables, current = {"54936": {}, "65001": {}}, None
    with open(path, encoding="ascii") as f:
        for line in f:
            if line.startswith("code page "):
                current = tables.get(line.split()[2])
                continue
            if current is None or not line.startswith("U+"):
                continue
            parts = line.split()
            if len(parts[0]) == 6:  # U+XXXX HH ...: a code point of the basic plane
                hexes = parts[1:]
            else:  # U+XXXXXX HH HH HH HH U+XXXX U+XXXX: one above it, and its decoding
                hexes = [p for p in parts[1:] if not p.startswith("U+")]
            current[int(parts[0][2:], 16)] = "".join(hexes).lower()
    return tables


def main():
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "tables.txt")
        subprocess.run([sys.argv[1], dump], check=True)
        tables = read_dump(dump)
    failures = 0
    for number, codec in (("65001", "utf-8"), ("54936", "gb18030")):
        table = tables[number]
        if len(table) != 0x110000:
            print(f"code page {number}: {len(table)} code points in the dump")
            failures += 1
        for cp, ours in table.items():
            if cp == 0 or 0xD800 <= cp < 0xE000:
                continue
            python = chr(cp).encode(codec).hex()
            expected = MOVED[cp] if number == "54936" and cp in MOVED else (python, python)
            if (ours, python) != expected:
                failures += 1
                if failures <= 20:
                    print(f"code page {number}, U+{cp:04X}: ours {ours}, Python's {python}, expected {expected}")
    print(f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

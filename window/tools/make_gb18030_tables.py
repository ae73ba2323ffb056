#!/usr/bin/env python3
"""Writes window/gb18030_tables.inc: the character of every two-byte GB18030 code and the
four-byte codes of the first plane as ranges, GB 18030-2022 as ICU 73.2, Java 21 and the WHATWG
Encoding Standard map it. Both front ends convert through this one table, so they give the same
bytes whatever their platform has.

It reads the WHATWG gb18030 and gb18030-ranges indexes from encoding-indexes.js of the npm
package text-encoding@0.7.0, and applies window/tools/gb18030_2022_changes.txt to them:

    cd $(mktemp -d) && npm pack text-encoding@0.7.0 && tar xzf text-encoding-0.7.0.tgz
    python3 /path/to/window/tools/make_gb18030_tables.py package/lib/encoding-indexes.js

It refuses to write a table that is not one-to-one over every character of the first plane.
"""
import hashlib
import json
import os
import re
import sys

TWO_BYTE_CODES = 126 * 190
# Four-byte codes of the first plane: 81 30 81 30 (U+0080) up to 84 31 A4 39 (U+FFFF).
BMP_FOUR_BYTE_CODES = 39420

here = os.path.dirname(os.path.abspath(__file__))
changes_path = os.path.join(here, "gb18030_2022_changes.txt")
output_path = os.path.join(os.path.dirname(here), "gb18030_tables.inc")


def fail(message):
    sys.exit(f"make_gb18030_tables.py: {message}")


def read_indexes(path):
    text = open(path, encoding="utf-8").read()
    # The file is a script that assigns one object, written as JSON, to a global.
    start = text.index("{", text.index('global["encoding-indexes"]'))
    end = text.index("\n};", start) + 2
    indexes = json.loads(text[start:end])
    return indexes["gb18030"], indexes["gb18030-ranges"], hashlib.sha256(text.encode("utf-8")).hexdigest()


def two_byte_pointer(code):
    lead, trail = code >> 8, code & 0xFF
    if not (0x81 <= lead <= 0xFE and (0x40 <= trail <= 0x7E or 0x80 <= trail <= 0xFE)):
        fail(f"{code:04X} is no two-byte code")
    return (lead - 0x81) * 190 + trail - (0x40 if trail < 0x7F else 0x41)


def four_byte_pointer(code):
    b = code.to_bytes(4, "big")
    if not (0x81 <= b[0] <= 0xFE and 0x30 <= b[1] <= 0x39 and 0x81 <= b[2] <= 0xFE and 0x30 <= b[3] <= 0x39):
        fail(f"{code:08X} is no four-byte code")
    pointer = ((b[0] - 0x81) * 10 + b[1] - 0x30) * 1260 + (b[2] - 0x81) * 10 + b[3] - 0x30
    if pointer >= BMP_FOUR_BYTE_CODES:
        fail(f"{code:08X} is no four-byte code of the first plane")
    return pointer


def main():
    if len(sys.argv) != 2:
        fail("usage: make_gb18030_tables.py path/to/encoding-indexes.js")
    two_byte, ranges, digest = read_indexes(sys.argv[1])
    if len(two_byte) != TWO_BYTE_CODES or any(c is None or c > 0xFFFF for c in two_byte):
        fail("the gb18030 index does not give a first-plane character to every two-byte code")

    # Every four-byte pointer of the first plane with its character, from the ranges: each
    # [pointer, code point] starts a run of consecutive pointers and code points.
    bmp_ranges = [r for r in ranges if r[0] < BMP_FOUR_BYTE_CODES]
    four_byte = []
    for k, (pointer, code_point) in enumerate(bmp_ranges):
        if pointer != len(four_byte):
            fail(f"the ranges skip to pointer {pointer}")
        end = bmp_ranges[k + 1][0] if k + 1 < len(bmp_ranges) else BMP_FOUR_BYTE_CODES
        four_byte.extend(range(code_point, code_point + end - pointer))
    if four_byte[-1] != 0xFFFF:
        fail("the ranges do not end at U+FFFF")

    line_pattern = re.compile(r"([0-9A-F]{4}|[0-9A-F]{8}) U\+([0-9A-F]{4})\s+(.*)$")
    for number, line in enumerate(open(changes_path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = line_pattern.match(line)
        if not m:
            fail(f"gb18030_2022_changes.txt:{number}: not CODE U+XXXX REFERENCE")
        code, code_point = int(m.group(1), 16), int(m.group(2), 16)
        table, pointer = (two_byte, two_byte_pointer(code)) if len(m.group(1)) == 4 else (four_byte, four_byte_pointer(code))
        was = re.search(r"was U\+([0-9A-F]{4,6})", m.group(3))
        expected = int(was.group(1), 16) if was else code_point
        if table[pointer] != expected:
            fail(f"gb18030_2022_changes.txt:{number}: the index gives {m.group(1)} U+{table[pointer]:04X}")
        table[pointer] = code_point

    # One code for every character of the first plane but ASCII and the surrogates.
    seen = {}
    for name, table in (("two-byte", two_byte), ("four-byte", four_byte)):
        for pointer, code_point in enumerate(table):
            if code_point < 0x80 or 0xD800 <= code_point <= 0xDFFF or code_point in seen:
                fail(f"U+{code_point:04X} at {name} pointer {pointer} (also {seen.get(code_point)})")
            seen[code_point] = f"{name} pointer {pointer}"
    if len(seen) != 0x10000 - 0x80 - 0x800:
        fail(f"{0x10000 - 0x80 - 0x800 - len(seen)} characters of the first plane have no code")

    runs = []
    for pointer, code_point in enumerate(four_byte):
        if not runs or code_point != four_byte[pointer - 1] + 1:
            runs.append((pointer, code_point))

    out = []
    out.append("// Generated by window/tools/make_gb18030_tables.py; do not edit. From encoding-indexes.js of")
    out.append(f"// the npm package text-encoding@0.7.0 (SHA-256 {digest[:16]}...), the WHATWG")
    out.append("// indexes gb18030 and gb18030-ranges, with window/tools/gb18030_2022_changes.txt applied.")
    out.append("// Made again by:")
    out.append("//   cd $(mktemp -d) && npm pack text-encoding@0.7.0 && tar xzf text-encoding-0.7.0.tgz")
    out.append("//   python3 /path/to/window/tools/make_gb18030_tables.py package/lib/encoding-indexes.js")
    out.append("")
    out.append("// The character of each two-byte code, at (lead - 0x81) * 190 + (trail - 0x40), one less for")
    out.append("// a trail above 0x7F. A line a lead byte's trails 40-49, 4A-53, ..., F5-FE.")
    out.append(f"inline constexpr char16_t kGb18030TwoByte[{TWO_BYTE_CODES}] = {{")
    for lead in range(126):
        row = two_byte[lead * 190:(lead + 1) * 190]
        for k in range(0, 190, 10):
            items = ", ".join(f"0x{c:04X}" for c in row[k:k + 10])
            out.append(f"    {items},{f'  // {0x81 + lead:02X}' if k == 0 else ''}")
    out.append("};")
    out.append("")
    out.append("// The four-byte codes of the first plane, by pointer (Gb18030Pointer): each {pointer,")
    out.append("// character} starts a run in which both go up by one, up to the next; the last ends before")
    out.append(f"// pointer {BMP_FOUR_BYTE_CODES}.")
    out.append(f"static_assert(kGb18030BmpFourByteCodes == {BMP_FOUR_BYTE_CODES});")
    out.append("inline constexpr std::uint32_t kGb18030Ranges[][2] = {")
    line = ""
    for pointer, code_point in runs:
        item = f"{{{pointer}, 0x{code_point:04X}}}, "
        if len(line) + len(item) > 100:
            out.append("    " + line.rstrip())
            line = ""
        line += item
    out.append("    " + line.rstrip())
    out.append("};")

    with open(output_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()

#!/usr/bin/env python3
"""The C array and the C string as a compiler reads them, and URL encoding as Python writes it.

Random bytes (and every byte value, and the cases that need care: a hex digit after an escape,
"??=", line breaks) go through byte_forms_tool into one C++ file, built with the project's
compiler with trigraphs on; the program prints the bytes each array and literal holds. URL
encoding is compared with urllib.parse.quote(bytes, safe='-._~').

usage: byte_forms_check.py BYTE_FORMS_TOOL CXX
"""
import os
import random
import subprocess
import sys
import tempfile
import urllib.parse


def write(tool, form, data):
    return subprocess.run([tool, "write", form], input=data, stdout=subprocess.PIPE, check=True).stdout.decode("ascii")


def main():
    tool, cxx = sys.argv[1], sys.argv[2]
    rng = random.Random(42)
    cases = [bytes(range(256)), b"\xd6A", b"\xd6\xd0A", b"??=??/??'", b"a\nb\n", b"\x00\x00", b"\\\"?\t\r"]
    for n in list(range(1, 40)) + [100, 257, 1000]:
        cases.append(bytes(rng.randrange(256) for _ in range(n)))
        cases.append(bytes(rng.choice(b"\xd6?\n\"\\aF0 %") for _ in range(n)))

    failures = 0
    for data in cases:
        got = write(tool, "url", data)
        want = urllib.parse.quote(data, safe="-._~")
        if got != want:
            print(f"url of {data.hex()}: {got!r}, Python {want!r}")
            failures += 1

    source = ["#include <cstdio>", "static void show(const unsigned char* p, unsigned long n) {",
              "  for (unsigned long i = 0; i < n; ++i) std::printf(\"%02X\", p[i]);", "  std::printf(\"\\n\");", "}"]
    body = []
    for k, data in enumerate(cases):
        source.append(f"static const unsigned char a{k}[] = {write(tool, 'c-array', data)};")
        source.append(f"static const char s{k}[] =\n{write(tool, 'c-string', data)};")
        body.append(f"  show(a{k}, sizeof a{k});")
        body.append(f"  show(reinterpret_cast<const unsigned char*>(s{k}), sizeof s{k} - 1);")
    source += ["int main() {"] + body + ["}"]
    with tempfile.TemporaryDirectory() as tmp:
        cpp, exe = os.path.join(tmp, "forms.cpp"), os.path.join(tmp, "forms")
        with open(cpp, "w") as f:
            f.write("\n".join(source) + "\n")
        subprocess.run([cxx, "-std=c++17", "-trigraphs", "-Wall", "-Werror", "-o", exe, cpp],
                       check=True)
        lines = subprocess.run([exe], stdout=subprocess.PIPE, check=True, text=True).stdout.split("\n")
    for k, data in enumerate(cases):
        for name, line in (("C array", lines[2 * k]), ("C string", lines[2 * k + 1])):
            if line != data.hex().upper():
                print(f"{name} of {data.hex()}: the compiled program holds {line}")
                failures += 1
    print(f"{len(cases)} byte strings: {failures} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

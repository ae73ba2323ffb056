#!/usr/bin/env python3
"""Proves that the packages scripts/run installs are enough to build and start the program.

Collects every file the run path uses:
- configuring a fresh build directory with scripts/run's options: each CMake file read (a
  --trace-expand of the configure) and each path the cache holds (what find_* found);
- building the program: the compiler and its helpers, every header its objects were compiled
  from (ninja's dependency records of BUILD) and every file the linker opens (--trace);
- starting it: every file mapped into the running program once its window is up, on an X
  server of the check's own, and the font fontconfig picks for Chinese;
- the tools scripts/run calls.
Each file is mapped to its Debian package, which must be one of the run set, one they depend
on (recursively), or part of every Debian system (Essential or Priority: required). Fails with
each package that is not, and a file that needed it.

usage: run_set_check.py BUILD WORK
The run set and scripts/run's cmake options come in MARVEK_RUN_PACKAGES and MARVEK_RUN_OPTIONS
(space-separated). BUILD holds a built program from the same sources; WORK is scratch space."""

import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
import x11  # noqa: E402

# What scripts/run and scripts/lib/setup.sh call besides cmake and the build.
RUN_TOOLS = ["bash", "dirname", "dpkg-query", "grep", "apt-get", "id", "env", "nproc", "cmake"]
# Made on the machine rather than shipped in a package: caches, the kernel's files, the tree.
NOT_PACKAGED = ("/proc/", "/sys/", "/dev/", "/run/", "/tmp/", "/memfd:", "/var/cache/", "/etc/ld.so.cache",
                "/usr/lib/locale/locale-archive", os.path.expanduser("~") + "/")
MERGED = ("/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32")


def out(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def configure_files(work, options):
    """The files a fresh configure with scripts/run's options reads or finds."""
    trace = os.path.join(work, "trace.json")
    subprocess.run(["cmake", "-S", ".", "-B", work, "-G", "Ninja", *options, "--trace-expand",
                    "--trace-format=json-v1", f"--trace-redirect={trace}"], check=True, stdout=subprocess.DEVNULL)
    files = set()
    with open(trace) as f:
        for line in f:
            entry = json.loads(line)
            if "file" in entry:
                files.add(entry["file"])
    with open(os.path.join(work, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(r"[^#/][^:=]*:(?:FILEPATH|PATH|STRING|INTERNAL)=(/.*)", line.strip())
            if m:
                files.update(p for p in m.group(1).split(";") if os.path.isfile(p))
    # The code generators (moc, uic, rcc) the build calls, named in each target's autogen set-up.
    for info in glob.glob(os.path.join(work, "**", "AutogenInfo.json"), recursive=True):
        with open(info) as f:
            for key, value in json.load(f).items():
                if key.endswith("_EXECUTABLE") and value:
                    files.add(value)
    return files


def build_files(build):
    """The compiler's parts, the headers the program's objects came from, and what the linker
    opens."""
    inputs = out(["ninja", "-C", build, "-t", "inputs", "marvek"]).split()
    objects = [i for i in inputs if i.endswith(".o")]
    files = set()
    for line in out(["ninja", "-C", build, "-t", "deps", *objects]).splitlines():
        if line.startswith("    "):
            files.add(os.path.normpath(os.path.join(build, line.strip())))
    commands = out(["ninja", "-C", build, "-t", "commands", "marvek"]).splitlines()
    # The link line, as CMake writes it for Ninja: ": && c++ ... && :".
    link = shlex.split(max(commands[-1].split("&&"), key=len))
    compiler = link[0]
    files.add(shutil.which(compiler))
    for part in ("cc1plus", "as", "ld", "collect2"):
        found = out([compiler, f"-print-prog-name={part}"]).strip()
        files.add(shutil.which(found) or found)
    out_at = link.index("-o")
    trial = link[:out_at + 1] + [os.path.join(os.path.abspath(build), "run_set_check.out")] + link[out_at + 2:]
    traced = subprocess.run(trial + ["-Wl,--trace"], cwd=build, check=True, capture_output=True, text=True)
    os.remove(os.path.join(build, "run_set_check.out"))
    for line in traced.stdout.splitlines():
        path = line.strip().split(" ")[0].strip("()")
        if path.startswith("/"):
            files.add(os.path.normpath(path))
    return files


def runtime_files(build):
    """Every file mapped into the program with its window up, and the font for Chinese."""
    files = set()
    env = x11.start_xvfb()
    env.pop("QT_QPA_PLATFORM", None)  # as scripts/run starts it
    app = x11.start([os.path.join(build, "bin", "marvek")], env=env)
    x11.find_window(env, pid=app.pid)
    with open(f"/proc/{app.pid}/maps") as f:
        for line in f:
            parts = line.split(None, 5)
            if len(parts) == 6 and parts[5].startswith("/"):
                files.add(parts[5].strip().removesuffix(" (deleted)"))
    x11.stop_all()
    files.add(out(["fc-match", "-f", "%{file}", ":lang=zh-cn"]))
    return files


def package_index():
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-5].split(":")[0]
        with open(listing, errors="replace") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), package)
    return owners


def candidates(path):
    """The names dpkg may know the file by: as given, with its links resolved, and either side
    of the merged /usr."""
    names = {path, os.path.realpath(path), os.path.join(os.path.realpath(os.path.dirname(path)),
                                                         os.path.basename(path))}
    for name in list(names):
        for top in MERGED:
            if name.startswith("/usr" + top + "/"):
                names.add(name[4:])
            elif name.startswith(top + "/"):
                names.add("/usr" + name)
    return names


def closure(packages):
    text = out(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
                "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *packages])
    return {line.strip("<>").split(":")[0] for line in text.splitlines() if line and not line[0].isspace()}


def base_system():
    text = out(["dpkg-query", "-W", "-f=${Package}\t${Essential}\t${Priority}\n"])
    return {name for name, essential, priority in (line.split("\t") for line in text.splitlines())
            if essential == "yes" or priority == "required"}


def main():
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    run_set = os.environ["MARVEK_RUN_PACKAGES"].split()
    options = os.environ.get("MARVEK_RUN_OPTIONS", "").split()
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    used = {"configure": configure_files(work, options), "build": build_files(build),
            "start": runtime_files(build), "scripts/run": {shutil.which(t) for t in RUN_TOOLS}}
    tree = (os.path.abspath(".") + "/", build + "/", work + "/")
    owners = package_index()
    depends = closure(run_set)
    allowed = depends | base_system()
    needs, unowned, count = {}, [], 0
    for step, files in used.items():
        for path in sorted(f for f in files if f):
            if path.startswith(tree) or path.startswith(NOT_PACKAGED):
                continue
            count += 1
            owner = next((owners[n] for n in sorted(candidates(path)) if n in owners), None)
            if owner is None:
                unowned.append(f"{path} ({step})")
            else:
                needs.setdefault(owner, f"{path} ({step})")
    missing = sorted(p for p in needs if p not in allowed)
    print(f"run set: {' '.join(run_set)}; with what it depends on, {len(depends)} packages")
    print(f"the run path uses {count} packaged files from {len(needs)} packages")
    for p in missing:
        print(f"FAIL: {p} is used but not in the run set or what it depends on: {needs[p]}")
    for u in unowned:
        print(f"FAIL: used, but from no package: {u}")
    shutil.rmtree(work, ignore_errors=True)
    if missing or unowned:
        return 1
    print("the run set is enough")
    return 0


if __name__ == "__main__":
    sys.exit(main())

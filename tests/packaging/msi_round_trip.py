#!/usr/bin/env python3
"""The MSI package under Wine, in a fresh prefix of the test's own, as a Windows user meets it:
installed silently, the installed program started from Program Files and made to convert, the
Start-menu shortcut and the Add or Remove Programs entry in place; removed, with nothing of it
left on the disk or in that list; and replaced by a newer version (written here from the same
source with the patch number one higher), with one entry left, and not replaced by the older
one again. Wine's server is ended on every path.
    msi_round_trip.py MSI WIXL WXS EXE ICON VERSION"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "win32"))
from x11 import check, scratch, start_openbox, start_xvfb, summary  # noqa: E402
import x11  # noqa: E402
from wine_window import BUTTON, WINE, WINESERVER, Session, close_window, end_wine, open_window, wine_env  # noqa: E402

MSI, WIXL, WXS, EXE, ICON, VERSION = (sys.argv[1:7])
MSI, WIXL, WXS, EXE, ICON = (os.path.abspath(p) for p in (MSI, WIXL, WXS, EXE, ICON))
PRODUCTS = r"HKLM\Software\Classes\Installer\Products"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"


def wine(env, *args, timeout=120):
    return x11.call([WINE, *args], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                    errors="replace", timeout=timeout)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def unix_path(drive_c, path):
    """Where a path on drive C: is in the prefix."""
    return os.path.join(drive_c, *path[3:].split("\\")) if path[:3].upper() == "C:\\" else ""


def newer_msi():
    """The same package one patch version up, the way the build writes it."""
    major, minor, patch = VERSION.split(".")
    version = f"{major}.{minor}.{int(patch) + 1}"
    out = scratch(f"marvek-{version}-x64.msi")
    # wixl reads the files relative to where it runs.
    here = os.path.dirname(out)
    x11.call([WIXL, "-a", "x64", "-D", f"Version={version}", "-D", f"Exe={os.path.relpath(EXE, here)}",
              "-D", f"Icon={os.path.relpath(ICON, here)}", "-o", out, WXS], cwd=here, check=True,
             stdout=subprocess.DEVNULL)
    return out, version


def files(root):
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs + _}


def keys_named_marvek(env, key, name):
    """The keys under key whose value name is Marvek, as {key: {value name: data}}."""
    out = wine(env, "reg", "query", key, "/s").stdout
    found, current = {}, None
    for line in out.splitlines():
        if line.startswith("HKEY_"):
            current = found.setdefault(line.strip(), {})
        elif current is not None and line.strip():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                current[parts[0]] = parts[2] if len(parts) == 3 else ""
    return {k: v for k, v in found.items() if v.get(name) == "Marvek"}


def entries(env):
    """The Add or Remove Programs entries of Marvek, each under its product code."""
    return keys_named_marvek(env, UNINSTALL, "DisplayName")


def products(env):
    """The products Windows Installer knows as Marvek: where the list finds their icons."""
    return keys_named_marvek(env, PRODUCTS, "ProductName")


def shortcuts(drive_c):
    """Marvek.lnk in any Start menu: Windows puts a machine-wide install's into All Users', Wine
    (8.0) into the user's own."""
    return sorted(p for p in files(drive_c) if p.endswith(os.path.join("Start Menu", "Programs", "Marvek.lnk")))


def install(env, msi, what):
    r = wine(env, "msiexec", "/i", windows_path(msi), "/qn")
    check(f"msiexec /i {what} /qn succeeds", r.returncode == 0, f"exit code {r.returncode} {r.stderr[-500:]}")


def uninstall_leaves_nothing(env, msi, drive_c, before, what):
    r = wine(env, "msiexec", "/x", windows_path(msi), "/qn")
    check(f"msiexec /x {what} /qn succeeds", r.returncode == 0, f"exit code {r.returncode} {r.stderr[-500:]}")
    # Windows Installer's own cache folder stays, as it does on Windows; nothing may stay in it.
    left = sorted(files(drive_c) - before - {os.path.join("windows", "Installer")})
    check(f"uninstalling {what} leaves no file or folder behind", not left, f"{left[:20]}")
    check(f"uninstalling {what} leaves no Add or Remove Programs entry and no product",
          not entries(env) and not products(env), f"{entries(env)} {products(env)}")


def converts(env, exe_windows_path):
    """Starts the installed program, pastes 中文 into the first box, presses 按钮1, reads the second
    box back, and closes the window as a window manager does."""
    app, dpy, wid = open_window(env, exe_windows_path)
    # The window found by its title is on screen, and the program started from the installed
    # path is the one still running, not one that ended at once.
    check("the installed program shows its window", app.poll() is None and wid in x11.windows(env, "^Marvek$"),
          f"window {wid}, exit code {app.poll()}")
    s = Session(env, dpy, wid)
    s.paste_into(1, "中文")
    s.click(BUTTON[1])
    got = s.read(2)
    check("the installed program converts 中文 into D6 D0 CE C4", got == "D6 D0 CE C4 ", f"{got!r}")
    code = close_window(app, dpy, wid)
    check("closing its window ends it with exit code 0", code == 0, f"exit code {code}")
    dpy.close()


def main():
    env = wine_env(start_xvfb())
    start_openbox(env)
    drive_c = os.path.join(env["WINEPREFIX"], "drive_c")
    try:
        newer, newer_version = newer_msi()
        wine(env, "wineboot", "-i")
        x11.call([WINESERVER, "-w"], env=env, timeout=60)
        before = files(drive_c)

        install(env, MSI, VERSION)
        installed = os.path.join(drive_c, "Program Files", "Marvek", "marvek.exe")
        check("marvek.exe is installed under Program Files\\Marvek",
              os.path.isfile(installed) and open(installed, "rb").read() == open(EXE, "rb").read(),
              f"{sorted(p for p in files(drive_c) - before if 'arvek' in p)}")
        links = shortcuts(drive_c)
        check("the Start menu has the shortcut Marvek", len(links) == 1, f"{links}")
        if links:
            data = open(os.path.join(drive_c, links[0]), "rb").read().lower()
            named = lambda text: text.encode() in data or text.encode("utf-16-le") in data  # noqa: E731
            check("the shortcut starts marvek.exe, with the icon", named("marvek.exe") and named("marvek.ico"))
        found = list(entries(env).values())
        check("Add or Remove Programs has one entry Marvek with the version and the publisher",
              len(found) == 1 and found[0].get("DisplayVersion") == VERSION
              and found[0].get("Publisher") == "The Marvek developers", f"{found}")
        # The list shows an installed package's icon from ProductIcon (ARPPRODUCTICON).
        icons = [p.get("ProductIcon", "") for p in products(env).values()]
        icon = unix_path(drive_c, icons[0]) if icons else ""
        check("the product's icon is registered and installed", len(icons) == 1 and os.path.isfile(icon)
              and open(icon, "rb").read() == open(ICON, "rb").read(), f"{icons}")
        converts(env, r"C:\Program Files\Marvek\marvek.exe")
        uninstall_leaves_nothing(env, MSI, drive_c, before, VERSION)

        install(env, MSI, VERSION)
        older = set(entries(env))
        install(env, newer, f"{newer_version} over {VERSION}")
        found = entries(env)
        # A major upgrade: the older product removed, the newer one under a product code of its own.
        check(f"after the upgrade, one entry, of {newer_version}, no longer the older product",
              [e.get("DisplayVersion") for e in found.values()] == [newer_version] and not older & set(found),
              f"{found} older {older}")
        check("after the upgrade, marvek.exe is installed", os.path.isfile(installed))
        # The older package over the newer one is refused and changes nothing.
        r = wine(env, "msiexec", "/i", windows_path(MSI), "/qn")
        check(f"msiexec /i {VERSION} over {newer_version} is refused", r.returncode != 0, "it succeeded")
        check(f"after that, still one entry, of {newer_version}",
              [e.get("DisplayVersion") for e in entries(env).values()] == [newer_version], f"{entries(env)}")
        uninstall_leaves_nothing(env, newer, drive_c, before, newer_version)
    finally:
        end_wine(env)
    return summary()


if __name__ == "__main__":
    sys.exit(main())

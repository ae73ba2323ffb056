"""A Chinese input method for the tests of the real window: fcitx5 with pinyin on the test's own X
server, with a profile, a data folder and a D-Bus session bus of its own, so nothing of the
user's desktop is read or written. Programs reach it by XIM (XMODIFIERS, which Wine speaks) or
by D-Bus (QT_IM_MODULE=fcitx, the Qt front end's plugin). Everything it starts is in the test's
process group and ends with the test."""

import os
import shutil
import subprocess

from x11 import call, poll, procs, run, scratch, start

# Two input methods as a Chinese user has them: the plain keyboard first, pinyin second,
# switched with Ctrl+Space.
_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""

_CONFIG = """[Hotkey]
EnumerateWithTriggerKeys=True

[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ActiveByDefault=False
ShareInputState=No
ShowInputMethodInformation=False
"""

# Fewer pinyin candidates on a page, and no cloud or prediction: the first candidate of
# "zhongwen" is then the same on every machine.
_PINYIN = """PageSize=5
CloudPinyinEnabled=False
Prediction=False
"""

# What the tests need: the X connection, the XIM and D-Bus front ends, the candidate window, the
# keyboard and pinyin. The clipboard addon is left out above all, as it would take the X
# clipboard the tests read their results through.
_ADDONS = "xcb,xim,dbus,dbusfrontend,classicui,keyboard,pinyin,punctuation"


def available():
    return shutil.which("fcitx5") is not None and shutil.which("fcitx5-remote") is not None


def start_fcitx5(env, procs=procs):
    """Starts fcitx5 on env's display and waits until it serves both XIM and D-Bus. Returns the
    environment for a program that types through it: XMODIFIERS and QT_IM_MODULE point at it,
    DBUS_SESSION_BUS_ADDRESS at its bus."""
    config = scratch("fcitx5-config")
    os.makedirs(os.path.join(config, "fcitx5", "conf"), exist_ok=True)
    with open(os.path.join(config, "fcitx5", "profile"), "w") as f:
        f.write(_PROFILE)
    with open(os.path.join(config, "fcitx5", "config"), "w") as f:
        f.write(_CONFIG)
    with open(os.path.join(config, "fcitx5", "conf", "pinyin.conf"), "w") as f:
        f.write(_PINYIN)
    env = dict(env, XDG_CONFIG_HOME=config, XDG_DATA_HOME=scratch("fcitx5-data"),
               XDG_CACHE_HOME=scratch("fcitx5-cache"), HOME=scratch("home"))
    for d in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"):
        os.makedirs(env[d], exist_ok=True)

    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env, procs=procs,
                stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError("dbus-daemon did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address

    log = open(scratch("fcitx5.log"), "w")
    im = start(["fcitx5", "-D", "--disable=all", "--enable=" + _ADDONS], env=env, procs=procs,
               stdout=log, stderr=log)

    def ready():
        if im.poll() is not None:
            with open(scratch("fcitx5.log")) as f:
                raise RuntimeError(f"fcitx5 ended with {im.returncode}: {f.read()[-2000:]}")
        servers = run(["xprop", "-root", "XIM_SERVERS"], env, check=False)
        return "@server=fcitx" in servers and call(["fcitx5-remote"], env=env, capture_output=True,
                                                    timeout=10).returncode == 0
    poll("fcitx5 serving XIM and D-Bus", ready, timeout=60, every=0.2)
    env.update(XMODIFIERS="@im=fcitx", QT_IM_MODULE="fcitx", GTK_IM_MODULE="fcitx")
    return env


def state(env):
    """fcitx5-remote's answer for the focused program: 0 closed, 1 the keyboard, 2 pinyin."""
    r = call(["fcitx5-remote"], env=env, capture_output=True, text=True, timeout=10)
    return r.stdout.strip()


def fcitx5_log():
    with open(scratch("fcitx5.log"), errors="replace") as f:
        return f.read()

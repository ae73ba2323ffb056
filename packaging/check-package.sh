#!/usr/bin/env bash
# Builds the Debian package from an existing build tree, checks its contents and
# dependencies, installs it with apt, starts the installed tool under its own X server,
# and removes the package again.
#
#   packaging/check-package.sh [build-dir]
#
# Needs root (or sudo): it installs into /usr. MARVEK_CHECK_WINDOW=0 skips starting the
# installed binary, for a tree whose window is not there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
check_window=${MARVEK_CHECK_WINDOW:-1}
app_id=org.marvek.Marvek

say() { echo "check-package: $*"; }
fail() { echo "check-package: FAILED: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_root() {
  # Other apt runs on the machine hold the dpkg lock for a while; wait rather than fail.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -qq "$@"
}

work=$(mktemp -d)
pids=()
installed_by_us=0
cleanup() {
  local rc=$? pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$installed_by_us" -eq 1 ]; then
    say "removing the package after a failure"
    apt_root purge marvek >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  [ "$rc" -eq 0 ] || echo "check-package: FAILED (exit $rc)" >&2
  exit "$rc"
}
trap cleanup EXIT

# --- Build the package -------------------------------------------------------------------
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree"
rm -f "$build"/marvek_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$build"/marvek_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one marvek_*.deb in $build"
deb=${debs[0]}
say "built $(basename "$deb")"

# --- Contents: exactly these files, nothing from tests or build helpers -----------------
expected="./usr/bin/marvek
./usr/share/applications/$app_id.desktop
./usr/share/doc/marvek/copyright
./usr/share/icons/hicolor/128x128/apps/$app_id.png
./usr/share/metainfo/$app_id.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$actual" = "$expected" ] || fail "package contents differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/marvek"' | grep -q '^-rwxr-xr-x' \
  || fail "/usr/bin/marvek is not executable in the package"

# --- Control fields ----------------------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = marvek ] || fail "package name is not marvek"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "The Marvek developers" ] || fail "maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
say "Depends: $depends"
# Qt's widgets, its gui with the xcb platform plugin, the C library, a CJK font and Qt's translations.
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-wqy-microhei qt6-translations-l10n; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -qE "^$dep( |$)" || fail "Depends lacks $dep"
done

# --- Install with apt, as a user would ----------------------------------------------------
if dpkg-query -W -f='${Status}' marvek 2>/dev/null | grep -q 'install ok installed'; then
  say "notice: marvek was already installed; it is replaced and removed at the end"
fi
installed_by_us=1
apt_root install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
for f in $expected; do
  [ -e "${f#.}" ] || fail "${f#.} missing after install"
done
[ "$(command -v marvek)" = /usr/bin/marvek ] || fail "marvek is not on PATH as /usr/bin/marvek"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "installed desktop entry"
[ -n "$(fc-list :lang=zh family)" ] || fail "no font with Chinese glyphs after install"
say "installed"

# --- Start the installed tool from a clean session ---------------------------------------
if [ "$check_window" = 1 ]; then
  # -displayfd lets the server pick a free display and tells us once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # A client mapped while the window manager is still starting can stay unmapped: wait for it.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done

  # xdotool matches names without regard to case and also finds Qt's unmapped group
  # leader (named after the executable), so confirm the exact title and that it is shown.
  find_window() {
    local w
    for w in $(xdotool search --name "^$1\$" 2>/dev/null); do
      xprop -id "$w" WM_NAME | grep -qx "WM_NAME([A-Z_]*) = \"$1\"" || continue
      xwininfo -id "$w" | grep -q 'Map State: IsViewable' || continue
      echo "$w"; break
    done
  }

  # Start it the way the menu does: the desktop entry's Exec line, away from the source tree.
  exec_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")
  (cd / && exec env -u QT_QPA_PLATFORM $exec_line >"$work/marvek.log" 2>&1) &
  marvek_pid=$!
  pids+=("$marvek_pid")
  wid=
  for _ in $(seq 600); do
    wid=$(find_window Marvek)
    [ -n "$wid" ] && break
    if ! kill -0 "$marvek_pid" 2>/dev/null; then
      wait "$marvek_pid" && rc=0 || rc=$?
      cat "$work/marvek.log" >&2
      fail "marvek ended with status $rc before showing a window"
    fi
    sleep 0.1
  done
  [ -n "$wid" ] || { cat "$work/marvek.log" >&2; fail "no visible window titled \"Marvek\" within 60 s"; }
  kill -0 "$marvek_pid" 2>/dev/null || fail "marvek ended right after showing its window"
  # Docks tie the window to the menu entry through its WM_CLASS.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
  xprop -id "$wid" WM_CLASS | grep -q "\"$wm_class\"" \
    || fail "window class $(xprop -id "$wid" WM_CLASS) does not name $wm_class"
  say "window \"Marvek\" is up on $DISPLAY"

  # Close it as a user would; the tool then ends with status 0.
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4 || true
  rc=
  for _ in $(seq 100); do
    kill -0 "$marvek_pid" 2>/dev/null || { wait "$marvek_pid" && rc=0 || rc=$?; break; }
    sleep 0.1
  done
  [ -n "$rc" ] || fail "marvek did not end within 10 s of closing its window"
  [ "$rc" -eq 0 ] || { cat "$work/marvek.log" >&2; fail "marvek ended with status $rc after its window closed"; }
  say "closed, exit status 0"
else
  say "notice: MARVEK_CHECK_WINDOW=0, the installed binary is not started"
fi

# --- Remove it again ---------------------------------------------------------------------
apt_root purge marvek >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge"; }
installed_by_us=0
for f in $expected; do
  [ ! -e "${f#.}" ] || fail "${f#.} is still there after removal"
done
say "removed; all checks passed"

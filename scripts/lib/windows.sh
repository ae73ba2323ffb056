# The Windows build: cross-built with MinGW-w64 into build-windows/, its tests run under Wine.
# Sourced by scripts/build-windows (and through it by scripts/test), after setup.sh, from the
# repository root.

MARVEK_WINDOWS_PACKAGES=(
  cmake ninja-build
  # The cross compiler, posix threads flavour; Wine to run what it builds; GoogleTest's sources
  # to build the tests with it.
  g++-mingw-w64-x86-64-posix wine64 googletest
  # MSI packages.
  wixl
  # Chinese typed through a real input method: fcitx5 with pinyin, which Wine reaches by XIM, on
  # a D-Bus session bus of the test's own.
  fcitx5 fcitx5-pinyin dbus-daemon
)

marvek_windows_install_missing() {
  marvek_install_missing "${MARVEK_WINDOWS_PACKAGES[@]}"
}

marvek_windows_build() {
  local dir=${1:-build-windows}
  # Configured once: the toolchain counts only then, and ninja configures again by itself
  # when a CMakeLists.txt changes.
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null || return
  fi
  cmake --build "$dir" --parallel "$(nproc)"
}

# Every test under Wine. ctest's first step starts one Wine server for them all and its last
# ends it; wine-run ends any other Wine it starts, so nothing of Wine is left running.
marvek_windows_tests() {
  local dir=${1:-build-windows} rc=0
  ctest --test-dir "$dir" --output-on-failure --timeout 600 --parallel "$(nproc)" >"$dir/ctest.log" \
    || rc=$?
  [ $rc -eq 0 ] || cat "$dir/ctest.log"
  tail -n 3 "$dir/ctest.log" | head -n 1
  grep -o 'round trip of .*' "$dir/ctest.log" || true
  marvek_windows_compare_tables "$dir" || rc=1
  return $rc
}

# The code-page tables of the Windows build beside those of the Linux build (build/), line by
# line: each point where the two platforms' converters part is listed, in full in
# DIR/code_page_differences.txt.
marvek_windows_compare_tables() {
  local dir=$1 linux=${MARVEK_LINUX_BUILD:-build} windows linuxDump list n
  windows=$dir/tests/code_page/code_page_tables.txt
  list=$dir/code_page_differences.txt
  if [ ! -x "$linux/bin/code_page_dump" ]; then
    echo "code-page tables: no Linux build in $linux/ to compare with"
    return 0
  fi
  linuxDump=$(mktemp)
  "$linux/bin/code_page_dump" "$linuxDump" || { rm -f "$linuxDump"; return 1; }
  paste -d'|' "$linuxDump" "$windows" | awk -F'|' '$1 != $2 { print "Linux: " $1 "   Windows: " $2 }' >"$list"
  rm -f "$linuxDump"
  n=$(wc -l <"$list")
  if [ "$n" -ne 0 ]; then
    echo "code-page tables: the Linux and Windows builds differ at $n points (all in $list), first:" >&2
    head -n 10 "$list" >&2
    return 1
  fi
  echo "code-page tables: the Linux and Windows builds give the same bytes and the same text"
}

# The checked builds of scripts/test: every test under the sanitizers, the core's tests with
# an unsigned char, and a bounded run of each fuzz target. Sourced after setup.sh, from the
# repository root.

# What the stages of scripts/test need beyond the run set (MARVEK_RUN_PACKAGES in setup.sh).
MARVEK_TEST_PACKAGES=(
  # tests: GoogleTest and Google Benchmark; the tests' scripts and the run set's check.
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # tests: the character-frequency tables 乱码还原's ranking is made from, to check that
  # window/frequent_characters.inc is what they give.
  python3-chardet
  # tests: the real window on an X server of its own, driven and looked at.
  xvfb xauth xdotool openbox imagemagick x11-utils xclip
  # tests: what a screen reader reads of the real window, an accessibility bus and a client for it.
  dbus-daemon at-spi2-core python3-pyatspi
  # tests: the session-bus launcher of every desktop, with which libdbus autolaunches a bus for a
  # program that finds none; the tests must keep it from doing so.
  dbus-x11
  # tests: Chinese typed through a real input method, fcitx5 with pinyin and its Qt 6 plugin.
  fcitx5 fcitx5-pinyin fcitx5-frontend-qt6
  # sanitizers, fuzz: Clang with its sanitizer runtimes and libFuzzer.
  clang libfuzzer-14-dev libclang-rt-14-dev
  # package: building the Debian package and checking what it installs.
  dpkg-dev desktop-file-utils appstream file
)

# Times a stage and remembers it for the summary: marvek_stage NAME COMMAND...
# The command runs where set -e does not reach, so the functions below return on failure
# themselves.
MARVEK_STAGE_TIMES=()
marvek_stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "=== $name"
  "$@" || rc=$?
  MARVEK_STAGE_TIMES+=("$(printf '%-22s %4ds' "$name" $((SECONDS - start)))$([ $rc -eq 0 ] || echo '  FAILED')")
  return $rc
}

marvek_stage_summary() {
  local line
  echo "=== time per stage"
  for line in "${MARVEK_STAGE_TIMES[@]}"; do echo "  $line"; done
}

# The whole project with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# and every ctest test in it. Reports go to files as well, so that one from a child
# process whose exit code a test does not look at still fails the stage.
marvek_sanitizer_tests() {
  local dir=$1 reports rc=0
  marvek_build "$dir" -DMARVEK_SANITIZE=ON -DMARVEK_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" || return
  reports=$(realpath "$dir")/sanitizer-reports
  rm -rf "$reports" && mkdir -p "$reports"
  # allocator_may_return_null: a request the system cannot meet fails as in a plain build,
  # into the program's own handling, instead of stopping in the sanitizer. The large text of
  # the hostile input test takes minutes here at 50 MB; 12 MB still makes texts and listings
  # far beyond the 2 MiB from which the core's buffers are mappings of their own.
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:log_path=$reports/asan" \
  LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/ubsan" \
  MARVEK_HOSTILE_TEXT_MB=12 \
    marvek_without_leftovers ctest --test-dir "$dir" --output-on-failure --timeout 600 || rc=$?
  if [ -n "$(ls -A "$reports")" ]; then
    echo "sanitizer reports in $reports:" >&2
    cat "$reports"/* >&2
    rc=1
  fi
  return $rc
}

# The core and the layers both front ends share, with their tests, in a build where Qt cannot
# be found: nothing there may need it.
marvek_no_toolkit_tests() {
  local dir=$1
  marvek_build "$dir" -DMARVEK_NO_TOOLKIT=ON -DMARVEK_BUILD_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON \
    --no-warn-unused-cli || return
  ctest --test-dir "$dir" --output-on-failure --timeout 600 >"$dir/ctest.log" \
    || { cat "$dir/ctest.log"; return 1; }
  tail -n 3 "$dir/ctest.log" | head -n 1
}

# The core and its tests with char unsigned, as it is on some platforms: no byte of any
# result may change.
marvek_unsigned_char_tests() {
  local dir=$1
  marvek_build "$dir" -DMARVEK_CORE_ONLY=ON -DMARVEK_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-funsigned-char || return
  ctest --test-dir "$dir" --output-on-failure --timeout 600 >"$dir/ctest.log" \
    || { cat "$dir/ctest.log"; return 1; }
  tail -n 3 "$dir/ctest.log" | head -n 1
}

marvek_clang() {
  command -v clang++ || command -v clang++-14
}

# Each fuzz target for MARVEK_FUZZ_SECONDS (20) seconds, from a copy of its seed corpus so
# that the repository stays as it is. A crash input is kept in DIR/crashes/.
marvek_fuzz() {
  local dir=$1 seconds=${MARVEK_FUZZ_SECONDS:-20} target work rc=0
  marvek_build "$dir" -DCMAKE_CXX_COMPILER="$(marvek_clang)" -DMARVEK_FUZZ=ON -DMARVEK_CORE_ONLY=ON \
    -DMARVEK_BUILD_TESTS=OFF -DMARVEK_BUILD_BENCH=OFF || return
  mkdir -p "$dir/crashes"
  for target in text_to_hex hex_to_text remove_spaces read_bytes; do
    work=$(mktemp -d)
    cp -r "tests/fuzz/corpus/$target" "$work/corpus"
    if "$dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
      echo "fuzz_$target: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/log"), no crash"
    else
      tail -n 40 "$work/log" >&2
      cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$dir/crashes/" 2>/dev/null || true
      echo "fuzz_$target FAILED; the input is kept in $dir/crashes/ (replay: $dir/bin/fuzz_$target FILE)" >&2
      rc=1
    fi
    rm -rf "$work"
  done
  return $rc
}

# Runs a command, then fails, naming them, on the processes it left running and the files it
# left in its temporary directory. Its processes carry a tag in their environment, which every
# descendant inherits, orphaned or not, so that other work on the machine does not count. The
# command gets a temporary directory and a runtime directory of its own; X servers keep their
# locks and sockets in /tmp whatever TMPDIR says, so a new one there whose server is gone
# counts too. What is left is ended after the report.
marvek_without_leftovers() {
  local tag work rc=0 left stale deadline=$((SECONDS + 15))
  tag=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
  work=$(mktemp -d)
  mkdir -m 700 "$work/tmp" "$work/runtime"
  local displays_before; displays_before=$(marvek_x_displays)
  env MARVEK_RUN_TAG="$tag" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "$@" || rc=$?
  # A guard ends what a killed test started a moment after the test.
  while left=$(marvek_tagged "$tag") && [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  if [ -n "$left" ]; then
    echo "left running by $1:" >&2
    echo "$left" | sed 's/^/  /' >&2
    echo "$left" | while read -r pid _; do kill -KILL "$pid" 2>/dev/null || true; done
    rc=1
  fi
  if [ -n "$(ls -A "$work/tmp")" ]; then
    echo "left in the temporary directory by $1:" >&2
    (cd "$work/tmp" && find . -mindepth 1 -maxdepth 2 | sed 's|^\./|  |') >&2
    rc=1
  fi
  stale=$(comm -13 <(echo "$displays_before") <(marvek_x_displays) | while read -r n; do
    marvek_x_stale "$n"; done)
  if [ -n "$stale" ]; then
    echo "left in /tmp by $1, with no X server behind them:" >&2
    echo "$stale" | sed 's/^/  /' >&2
    rc=1
  fi
  rm -rf "$work"
  return $rc
}

# "pid command line" of each process whose environment holds MARVEK_RUN_TAG=TAG.
marvek_tagged() {
  local file pid
  for file in $(grep -lzsx "MARVEK_RUN_TAG=$1" /proc/[0-9]*/environ); do
    pid=${file#/proc/}; pid=${pid%/environ}
    echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

# The X display numbers that have a lock or a socket in /tmp.
marvek_x_displays() {
  { ls -A /tmp 2>/dev/null | sed -n 's/^\.X\([0-9]*\)-lock$/\1/p'
    ls -A /tmp/.X11-unix 2>/dev/null | sed -n 's/^X\([0-9]*\)$/\1/p'; } | sort -u
}

# The lock and socket of display N, when no server holds them: the lock names a process that
# is gone, nothing listens on the socket.
marvek_x_stale() {
  local lock=/tmp/.X$1-lock socket=/tmp/.X11-unix/X$1 holder
  if [ -e "$lock" ]; then
    holder=$(tr -d ' \n' <"$lock" 2>/dev/null) || holder=
    kill -0 "$holder" 2>/dev/null || echo "$lock"
  fi
  if [ -S "$socket" ]; then
    python3 -c 'import socket, sys
try:
    socket.socket(socket.AF_UNIX).connect(sys.argv[1])
except OSError:
    print(sys.argv[1])' "$socket"
  fi
  return 0
}

# The run set (MARVEK_RUN_PACKAGES) is enough to build and start the program: every file the
# run path uses comes from it, from what it depends on, or from the base system. BUILD holds
# the built program.
marvek_run_set_check() {
  env MARVEK_RUN_PACKAGES="${MARVEK_RUN_PACKAGES[*]}" MARVEK_RUN_OPTIONS="${MARVEK_RUN_OPTIONS[*]}" \
    python3 scripts/lib/run_set_check.py "$1" "$1-run-set"
}

# Shared set-up for scripts/run and scripts/test: install what is missing, configure, build.
# Sourced, not run; expects to be called from the repository root.

# What building and running the Linux program needs, and nothing more: scripts/run installs
# only these. scripts/test adds its own (MARVEK_TEST_PACKAGES in checks.sh), and the Windows
# cross build keeps its list in scripts/lib/windows.sh; both call marvek_install_missing with it.
# The run_set stage of scripts/test proves this list is enough (scripts/lib/run_set_check.sh).
MARVEK_RUN_PACKAGES=(
  g++ cmake ninja-build
  # Qt's Widgets for building; it brings the X11 platform plugin and OpenGL's headers.
  qt6-base-dev
  # What configuring with Qt looks for besides: pkg-config for its optional parts, and the
  # optional parts of OpenGL that CMake's FindOpenGL finds. With them, a machine with only
  # this list configures the way a fully equipped one does.
  pkg-config libegl-dev libglu1-mesa-dev
  # libxcb's headers, for reading another program's clipboard text as bytes (qt/x_clipboard.h).
  libxcb1-dev
  # libX11 loads it for the pointer's theme once the window is up.
  libxcursor1
  # A CJK font, or the Chinese labels render as boxes; it covers Japanese kana and Korean
  # Hangul too, so every language of the catalog draws.
  fonts-wqy-microhei fontconfig
  # Qt's own words (dialogs, standard actions) in the user's language, loaded at start-up.
  qt6-translations-l10n
)

marvek_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the packages given that are not installed yet:
#   marvek_install_missing "${MARVEK_RUN_PACKAGES[@]}"
marvek_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # Other apt runs on the machine hold the dpkg lock for a while; wait rather than fail.
  marvek_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -qq
  marvek_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

marvek_configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

# Configures DIR with the cmake options given and builds everything in it.
marvek_build() {
  local dir=${1:-build}; shift || true
  marvek_configure "$dir" "$@" || return
  cmake --build "$dir" --parallel "$(nproc)"
}

# What scripts/run builds: the program's target alone. The options are given every time, as
# build/ is shared with scripts/test, which turns them on again.
MARVEK_RUN_OPTIONS=(-DMARVEK_BUILD_TESTS=OFF -DMARVEK_BUILD_BENCH=OFF)
marvek_build_program() {
  local dir=$1
  marvek_configure "$dir" "${MARVEK_RUN_OPTIONS[@]}" || return
  cmake --build "$dir" --parallel "$(nproc)" --target marvek
}

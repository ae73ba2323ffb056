# Shared set-up for scripts/run and scripts/test: install what is missing, then build.
# Sourced, not run; expects to be called from the repository root.

MARVEK_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # A CJK font, or the Chinese labels render as boxes.
  fonts-wqy-microhei fontconfig
  # End-to-end runs of the real window.
  xvfb xauth xdotool openbox imagemagick x11-utils xclip
  # What a screen reader reads of the real window: an accessibility bus and a client for it.
  dbus-daemon at-spi2-core python3-pyatspi
  # Sanitizer and fuzz builds.
  clang libfuzzer-14-dev libclang-rt-14-dev
  # Packaging checks.
  dpkg-dev desktop-file-utils appstream file
)

marvek_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

marvek_install_missing() {
  local missing=() p
  for p in "${MARVEK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  marvek_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  marvek_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

marvek_build() {
  local dir=${1:-build}; shift || true
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null || return
  cmake --build "$dir" --parallel "$(nproc)"
}

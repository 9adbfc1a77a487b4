#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian when it is missing, then
# configures and builds. Sourced by every script in this folder (run, test, test-sanitize, fuzz,
# package, screenshots; test-windows takes its functions only); quick when nothing changed.
set -euo pipefail

QW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QW_BUILD="$QW_ROOT/build"

# Recommends stay out: these are all the build, the tests and the program use. The window draws
# in Liberation Sans; qt6-wayland lets it start in a Wayland-only session.
qw_packages=(
  cmake make g++
  qt6-base-dev qt6-svg-dev qt6-wayland
  libgtest-dev
  fonts-liberation
)

# Two of these scripts started together both install: the second waits (up to 10 minutes) for
# the first instead of failing on apt's locks. apt-get waits for dpkg's lock when told to, but
# not for the package lists' lock that update takes, so our scripts also take turns on the
# lists folder itself (flock, which apt's own locks do not touch).
qw_apt_get=(flock -w 600 /var/lib/apt/lists apt-get -o DPkg::Lock::Timeout=600)

# qw_install_missing PACKAGE...: installs those of the packages that are not installed yet.
qw_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local install="apt-get install -y --no-install-recommends ${missing[*]}"
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing: ${missing[*]}" >&2
      echo "Install them as root, then run this again:" >&2
      echo "  su -c 'apt-get update && $install'" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if ! { "${as_root[@]}" "${qw_apt_get[@]}" update -qq &&
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" "${qw_apt_get[@]}" install -y \
      --no-install-recommends "${missing[@]}"; }; then
    echo "Could not install: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  su -c 'apt-get update && $install'" >&2
    exit 1
  fi
}

qw_build() {
  # QW_WERROR=1 (as .ci/run sets it) makes every warning an error, in this tree from then on.
  local options=()
  [ -z "${QW_WERROR:-}" ] || options=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  # A configure that failed part-way leaves build/ without its build system; configure again.
  if [ ! -f "$QW_BUILD/CMakeCache.txt" ] || [ ${#options[@]} -gt 0 ] ||
    { [ ! -f "$QW_BUILD/Makefile" ] && [ ! -f "$QW_BUILD/build.ninja" ]; }; then
    cmake -S "$QW_ROOT" --preset default "${options[@]}"
  fi
  cmake --build "$QW_BUILD" -j "$(nproc)"
}

# test-windows.sh wants the functions only: it builds another tree.
if [ -z "${QW_SETUP_FUNCTIONS_ONLY:-}" ]; then
  qw_install_missing "${qw_packages[@]}"
  qw_build
fi

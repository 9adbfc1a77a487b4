#!/usr/bin/env bash
# Installs what the build needs on Debian when it is missing, then configures and builds.
# Sourced by run.sh and test.sh; quick when nothing changed.
set -euo pipefail

QW_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QW_BUILD="$QW_ROOT/build"

qw_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth x11-apps imagemagick
)

qw_install_missing() {
  local missing=()
  for p in "${qw_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

qw_build() {
  if [ ! -f "$QW_BUILD/CMakeCache.txt" ]; then
    cmake -S "$QW_ROOT" -B "$QW_BUILD" -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$QW_BUILD" -j "$(nproc)"
}

qw_install_missing
qw_build

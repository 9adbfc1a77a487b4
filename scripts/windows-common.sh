#!/usr/bin/env bash
# Shared by test-windows.sh and package-windows.sh: the cross-build of the whole wizard for
# Windows, a throw-away wine prefix to run it in, and a virtual display. Sourced, not run.

QW_SETUP_FUNCTIONS_ONLY=1 source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
QW_WINDOWS_BUILD="$QW_ROOT/build-windows"
QW_MINGW_CXX=x86_64-w64-mingw32-g++-posix

qw_wine_loader() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else command -v wine; fi
}

# A Unix path as wine's Z: drive shows it.
qw_dos_path() { printf 'Z:%s' "${1//\//\\}"; }

# qw_windows_build [TARGET...]: the native build (its tools run during the cross-build), Qt for
# Windows (built once into the cache), then the cross-build. QW_WINDOWS_QT names that Qt.
qw_windows_build() {
  qw_install_missing "${qw_packages[@]}" g++-mingw-w64-x86-64-posix wine wine64 fonts-wine \
    googletest
  qw_build
  QW_WINDOWS_QT="$(bash "$QW_ROOT/scripts/build-qt-windows.sh")"
  local multiarch
  multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
  # A tree from before the window crossed over linked everything statically: start afresh.
  if [ -f "$QW_WINDOWS_BUILD/CMakeCache.txt" ] &&
    ! grep -q '^QUILLWRIGHT_HOST_TOOLS:' "$QW_WINDOWS_BUILD/CMakeCache.txt"; then
    rm -rf "$QW_WINDOWS_BUILD"
  fi
  # The preset holds the fixed options (warnings are errors there); what is found on this
  # machine is named beside it.
  cmake -S "$QW_ROOT" --preset windows -DCMAKE_FIND_ROOT_PATH="$QW_WINDOWS_QT" \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(qw_wine_loader)" >/dev/null
  # Test discovery runs the test programs under wine while building.
  qw_wine_start
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  cmake --build "$QW_WINDOWS_BUILD" -j "$(nproc)" "${targets[@]}"
}

# The folders holding the compiler's runtime DLLs (libstdc++, libgcc_s, libwinpthread).
qw_mingw_runtime_dlls() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    "$QW_MINGW_CXX" -print-file-name="$dll"
  done
}

# qw_wine_start: a throw-away prefix with Qt and the runtime on WINEPATH, no prompts to fetch
# .NET or a browser engine, one wine server for the whole run. Removed on exit.
qw_wine_start() {
  [ -n "${WINEPREFIX:-}" ] && return 0
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/quillwright-wine.XXXXXX")"
  # winemenubuilder would copy Start-menu shortcuts into this machine's desktop menus.
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  local dirs=("$QW_WINDOWS_QT/bin") dll
  for dll in $(qw_mingw_runtime_dlls); do dirs+=("$(dirname "$dll")"); done
  WINEPATH=""
  for dll in "${dirs[@]}"; do WINEPATH+="${WINEPATH:+;}$(qw_dos_path "$dll")"; done
  export WINEPATH
  QW_WINE="$(qw_wine_loader)"
  QW_WINESERVER="$(dirname "$QW_WINE")/wineserver"
  [ -x "$QW_WINESERVER" ] || QW_WINESERVER="$(command -v wineserver)"
  trap qw_windows_cleanup EXIT
  "$QW_WINESERVER" -p
  # No display while the prefix is made: nothing to show, nothing to wait for.
  DISPLAY= WAYLAND_DISPLAY= "$QW_WINE" wineboot --init >/dev/null 2>&1
  # Wine links the user's Documents, Desktop and the like to this machine's home folder: the
  # tests write there, so they become folders of the prefix's own.
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm "$link"
    mkdir "$link"
  done
  # Wine says Windows 7 unless told otherwise; the program and its installer need 10.
  DISPLAY= WAYLAND_DISPLAY= "$QW_WINE" winecfg -v win10 >/dev/null 2>&1
}

# qw_wine_user_dir: the prefix's folder for the user (C:\users\NAME), as a Unix path.
qw_wine_user_dir() {
  local dir
  for dir in "$WINEPREFIX"/drive_c/users/*/; do
    case "$dir" in */Public/) continue ;; esac
    echo "${dir%/}"
    return 0
  done
  return 1
}

QW_CLEANUP=()
qw_windows_cleanup() {
  local pid
  for pid in "${QW_CLEANUP[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${WINEPREFIX:-}" ]; then
    "$QW_WINESERVER" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
}

# qw_xvfb_start: a virtual X display of our own (DISPLAY is set to it), large enough for the
# window at 200 %. It never resets: a reset when the last program leaves would refuse the next
# one for a moment. Numbered from 95 up, clear of the displays other work on this machine uses.
qw_xvfb_start() {
  qw_install_missing xvfb xauth xdotool
  local n pid=""
  for n in $(seq 95 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp -noreset 2>/dev/null &
    pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    # Another run may have taken the number in the meantime: then the next one.
    if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      QW_CLEANUP+=("$pid")
      break
    fi
    pid=""
  done
  [ -n "$pid" ] || { echo "No free X display from :95 up" >&2; return 1; }
  export DISPLAY=":$n"
  # Wine's desktop process keeps the display it started with (none, from wineboot): a new
  # session starts it again on this one.
  if [ -n "${WINEPREFIX:-}" ]; then
    "$QW_WINESERVER" -k 2>/dev/null || true
    "$QW_WINESERVER" -w 2>/dev/null || true
    "$QW_WINESERVER" -p
  fi
}

# qw_wait_for FILE: until the program has written it.
qw_wait_for() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && sleep 0.5 && return 0
    sleep 0.2
  done
  echo "Not written: $1" >&2
  return 1
}

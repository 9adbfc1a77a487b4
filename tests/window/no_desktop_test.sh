#!/bin/sh
# SPDX-License-Identifier: MIT
# no_desktop_test.sh QUILLWRIGHT: started where no desktop can be reached (no display named, an
# empty DISPLAY, a display without a server, a Wayland socket that is not there), the program
# says so in one sentence and ends with 1; Qt's own abort (134, "Reinstalling the application
# may fix this problem") must not come through.
set -u
program=$1
failures=0
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

# A display number no X server on this machine listens on.
free_display() {
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo ":$n"
}

# check NAME DISPLAY-OR-UNSET WAYLAND-OR-UNSET EXPECTED-WORDS
check() {
  name=$1 display=$2 wayland=$3 expected=$4
  set -- env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime"
  [ "$display" != UNSET ] && set -- "$@" DISPLAY="$display"
  [ "$wayland" != UNSET ] && set -- "$@" WAYLAND_DISPLAY="$wayland"
  error=$("$@" "$program" 2>&1 >/dev/null)
  code=$?
  if [ "$code" -ne 1 ] ||
    ! printf '%s\n' "$error" | grep -q "^Quillwright needs a graphical desktop: $expected" ||
    printf '%s\n' "$error" | grep -q "Reinstalling"; then
    echo "FAIL: $name: exit $code, said:" >&2
    printf '%s\n' "$error" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

check "no display named" UNSET UNSET "no display was found"
check "DISPLAY set but empty" "" UNSET "no display was found"
check "DISPLAY names a display with no server" "$(free_display)" UNSET \
  "the display could not be opened"
check "Wayland socket that is not there" UNSET "wayland-no-such-socket" \
  "the display could not be opened"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Cross-builds the core, its tests and wrapfile for Windows with mingw-w64 and runs them under
# wine, headless. Exits non-zero when a test fails; tests that need POSIX show as skipped.
set -euo pipefail
QW_SETUP_FUNCTIONS_ONLY=1 source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
QW_WINDOWS_BUILD="$QW_ROOT/build-windows"

# googletest brings GoogleTest's sources, built here with the cross-compiler.
qw_install_missing cmake make g++-mingw-w64-x86-64 wine wine64 googletest

wine_loader=/usr/lib/wine/wine64
[ -x "$wine_loader" ] || wine_loader="$(command -v wine)"

if [ ! -f "$QW_WINDOWS_BUILD/CMakeCache.txt" ] || [ ! -f "$QW_WINDOWS_BUILD/Makefile" ]; then
  cmake -S "$QW_ROOT" -B "$QW_WINDOWS_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$QW_ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_loader" \
    -DQUILLWRIGHT_WINDOW=OFF \
    -DQUILLWRIGHT_GTEST_SOURCE_DIR=/usr/src/googletest
fi

# A throw-away wine prefix, no display, no prompts to fetch .NET or a browser engine.
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/quillwright-wine.XXXXXX")"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wineserver="$(dirname "$wine_loader")/wineserver"
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One server for the whole run, rather than one per test process.
"$wineserver" -p
"$wine_loader" wineboot --init >/dev/null 2>&1

# Test discovery runs the test program, so the build needs the prefix too.
cmake --build "$QW_WINDOWS_BUILD" -j "$(nproc)"

# wrapfile.exe must wrap the instructions default as the golden file shows it wrapped.
work="$WINEPREFIX/wrapfile"
mkdir -p "$work"
awk 'found && /^\r$/ { exit } found { print } /^\* Loading Information \*\r$/ { getline; found = 1 }' \
  "$QW_ROOT/tests/data/startup_jun_12_1999.txt" >"$work/expected.txt"
tr -d '\r\n' <"$work/expected.txt" >"$work/in.txt"
"$wine_loader" "$QW_WINDOWS_BUILD/bench/wrapfile.exe" "$work/in.txt" "$work/out.txt"
if ! cmp "$work/expected.txt" "$work/out.txt"; then
  echo "wrapfile.exe under wine: output differs from the golden file's instructions" >&2
  exit 1
fi
echo "wrapfile.exe under wine: $(wc -l <"$work/out.txt") lines, as in the golden file"

ctest --test-dir "$QW_WINDOWS_BUILD" --output-on-failure -j "$(nproc)"

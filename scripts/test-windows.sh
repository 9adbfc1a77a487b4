#!/usr/bin/env bash
# Cross-builds the whole wizard for Windows with mingw-w64 (Qt for Windows comes from
# build-qt-windows.sh, built once into a cache) and runs under wine:
#   - every test: the core tests, wrapfile.exe against the golden file, and every window test
#     on Qt's offscreen platform with the fonts the Linux build measures with;
#   - the real quillwright.exe on a virtual display: typed into, Create File, the bytes compared
#     with what the Linux program writes for the same keys, in the user's Documents; the file
#     opened again through the native file dialog (which starts there) and saved to a folder
#     named in Greek and Japanese; a name without a folder, typed in a program started in
#     another working folder, lands in Documents; --version and --help in a console.
# Exits non-zero when anything fails. Tests that need POSIX show as skipped.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"

qw_install_missing xvfb xauth xdotool xclip imagemagick
qw_windows_build

# Under wine the Unix environment's QT_* variables never reach the program; no display either,
# so nothing can fall back to the windows platform unseen.
(
  unset DISPLAY WAYLAND_DISPLAY

  ctest --test-dir "$QW_WINDOWS_BUILD" --output-on-failure -j "$(nproc)"
)

# The real program on a virtual display, driven by X key events as a user's keyboard sends them.
qw_xvfb_start
e2e="$(mktemp -d "${TMPDIR:-/tmp}/quillwright-e2e.XXXXXX")"
trap 'qw_windows_cleanup; rm -rf "$e2e"' EXIT
# Dates are written as the user's locale names them: the same locale on both sides.
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# qw_window_of PID: the program's main window, once it is on the screen.
qw_window() {
  local wid
  for _ in $(seq 1 300); do
    wid="$(xdotool search --onlyvisible --name '^Quillwright$' 2>/dev/null | head -n 1 || true)"
    if [ -n "$wid" ]; then
      xdotool windowfocus --sync "$wid" 2>/dev/null || true
      sleep 1
      echo "$wid"
      return 0
    fi
    sleep 0.2
  done
  echo "The Quillwright window did not appear; the programs' output:" >&2
  cat "$e2e"/*.log >&2
  return 1
}

# qw_to_create_page: from the first page's first box, to the page with Create File.
qw_to_create_page() {
  xdotool key shift+Tab && sleep 0.3
  xdotool key Right Right Right Right && sleep 0.5
}

# qw_fill_in: typed as a user would, into the first page's boxes.
qw_fill_in() {
  xdotool key Tab
  xdotool type --delay 30 'Ada Rook'
  xdotool key Tab
  xdotool type --delay 30 'ada@example.com'
  xdotool key Tab
  xdotool type --delay 30 'https://example.com/ada'
  # Back to the first box: the tab strip comes before it.
  xdotool key shift+Tab shift+Tab shift+Tab
}

# qw_end PID: File > Exit, and wait for the program to end.
qw_end() {
  xdotool key alt+f && sleep 0.5 && xdotool key x
  for _ in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.2
  done
  echo "The program did not end on File > Exit" >&2
  kill "$1" 2>/dev/null || true
  return 1
}

# The Linux program, as the reference: the same keys, the file in its home folder.
mkdir -p "$e2e/home"
HOME="$e2e/home" XDG_RUNTIME_DIR= QT_QPA_PLATFORM=xcb "$QW_BUILD/window/quillwright" \
  >"$e2e/linux.log" 2>&1 &
linux_pid=$!
qw_window >/dev/null
qw_fill_in
qw_to_create_page
xdotool key alt+c
qw_wait_for "$e2e/home/Mission-Info.txt"
qw_end "$linux_pid"

# The Windows program under wine: the default path is Mission-Info.txt in the user's Documents.
drive_c="$WINEPREFIX/drive_c"
docs="$(qw_wine_user_dir)/Documents"
default_file="$docs/Mission-Info.txt"
rm -f "$drive_c/Mission-Info.txt" "$default_file"
"$QW_WINE" "$QW_WINDOWS_BUILD/window/quillwright.exe" >"$e2e/windows.log" 2>&1 &
windows_pid=$!
qw_window >/dev/null
qw_fill_in
qw_to_create_page
xdotool key alt+c
qw_wait_for "$default_file"
if ! cmp "$e2e/home/Mission-Info.txt" "$default_file"; then
  diff <(tr -d '\r' <"$e2e/home/Mission-Info.txt") <(tr -d '\r' <"$default_file") >&2 || true
  echo "quillwright.exe under wine: the file differs from the Linux program's" >&2
  exit 1
fi
grep -q 'Ada Rook' "$default_file"
[ ! -e "$drive_c/Mission-Info.txt" ] || { echo "Written to the root of C: as well" >&2; exit 1; }
echo "quillwright.exe under wine: typed, Create File, $(wc -c <"$default_file") bytes as on Linux, in Documents"
# The scratch file is in the user's own temporary folder (%TEMP%: wine keeps it in
# C:\users\NAME\Temp), and File > Exit deletes it.
temp_dir="$("$QW_WINE" cmd /c echo %TEMP% | tr -d '\r')"
scratch="$(readlink -m "$("$QW_WINE" winepath -u "$temp_dir\\ya.qvx" 2>/dev/null | tr -d '\r')")"
case "$scratch" in "$drive_c/users/"*) ;; *) scratch="" ;; esac
[ -f "$scratch" ] || { echo "No scratch file in the user's temporary folder ($temp_dir)" >&2; exit 1; }
qw_end "$windows_pid"
[ ! -e "$scratch" ] || { echo "File > Exit left the scratch file" >&2; exit 1; }

# A fresh start opens that file through File > Open (wine's native file dialog), and saves it
# into a folder named with characters outside the ANSI code page.
unicode_dir="Ελληνικά 日本語"
mkdir -p "$drive_c/$unicode_dir"
"$QW_WINE" "$QW_WINDOWS_BUILD/window/quillwright.exe" >>"$e2e/windows.log" 2>&1 &
windows_pid=$!
wid="$(qw_window)"
xdotool key alt+f && sleep 0.5 && xdotool key o
# The dialog has the file name box focused, and starts in Documents: the name alone opens the
# file written there.
sleep 3
xdotool type --delay 30 'Mission-Info.txt'
xdotool key Return
sleep 2
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5
# The opened file's path is now the output path; to the Create page, into that box.
xdotool key shift+Tab
sleep 0.3
xdotool key Right Right Right Right Tab ctrl+a
# Pasted: wine's keyboard does not turn typed Greek or Japanese keys into characters.
printf '%s' "C:\\$unicode_dir\\Mission-Info.txt" | xclip -selection clipboard 2>/dev/null
sleep 0.3
xdotool key ctrl+v
xdotool key alt+c
saved="$drive_c/$unicode_dir/Mission-Info.txt"
qw_wait_for "$saved"
if ! cmp "$e2e/home/Mission-Info.txt" "$saved"; then
  echo "quillwright.exe under wine: opened and saved to \"$unicode_dir\", the file changed" >&2
  exit 1
fi
echo "quillwright.exe under wine: opened through the native dialog, saved unchanged to C:\\$unicode_dir"
qw_end "$windows_pid"

# Started in a working folder of its own, as a shortcut or another program may start it: a name
# typed without a folder goes to Documents, not there.
rm -f "$docs/MyLevel.txt"
(cd "$QW_WINDOWS_BUILD/window" && exec "$QW_WINE" quillwright.exe) >>"$e2e/windows.log" 2>&1 &
windows_pid=$!
qw_window >/dev/null
xdotool key shift+Tab && sleep 0.3
xdotool key Right Right Right Right Tab ctrl+a
xdotool type --delay 30 'MyLevel.txt'
xdotool key alt+c
qw_wait_for "$docs/MyLevel.txt"
qw_end "$windows_pid"
[ ! -e "$QW_WINDOWS_BUILD/window/MyLevel.txt" ] ||
  { echo "quillwright.exe under wine: a bare name went to the working folder" >&2; exit 1; }
echo "quillwright.exe under wine: a name without a folder goes to Documents, whatever the working folder"

# --version and --help in a console: started as a command prompt starts a windowed program
# (no standard handles of its own), on a terminal that shows the console.
launcher="$WINEPREFIX/console_launch.exe"
"$QW_MINGW_CXX" -std=c++20 -municode -static -O2 -o "$launcher" "$QW_ROOT/tests/wine/console_launch.cpp"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$QW_WINDOWS_BUILD/CMakeCache.txt")"
exe_dos="$(qw_dos_path "$QW_WINDOWS_BUILD/window/quillwright.exe")"
for option in --version --help; do
  shown="$(script -qec "\"$QW_WINE\" \"$launcher\" '$exe_dos' $option" /dev/null | tr -d '\r' |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')"
  case "$option" in
  --version) expected_text="$version" ;;
  --help) expected_text="--version" ;;
  esac
  if ! grep -qF -- "$expected_text" <<<"$shown"; then
    echo "quillwright.exe $option printed nothing in the console it was started from: $shown" >&2
    exit 1
  fi
  # Redirected, it writes to the file or pipe as before.
  piped="$("$QW_WINE" cmd /c "$exe_dos" $option 2>/dev/null | tr -d '\r')"
  grep -qF -- "$expected_text" <<<"$piped" ||
    { echo "quillwright.exe $option printed nothing into a pipe" >&2; exit 1; }
done
echo "quillwright.exe --version and --help: shown in the console it was started from, and piped"

# Per-monitor scaling: the same window at 100, 150 and 200 %, as wine's display setting gives
# it. The window must grow with the scale (a program that is not DPI-aware keeps its size);
# the screenshots in build-windows/screenshots/ are for looking over.
shots="$QW_WINDOWS_BUILD/screenshots"
mkdir -p "$shots"
widths=()
for dpi in 96 144 192; do
  "$QW_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1
  "$QW_WINE" "$QW_WINDOWS_BUILD/window/quillwright.exe" >>"$e2e/windows.log" 2>&1 &
  windows_pid=$!
  wid="$(qw_window)"
  width="$(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^WIDTH=//p')"
  widths+=("$width")
  import -window "$wid" "$shots/general-$((dpi * 100 / 96))-percent.png" 2>/dev/null || true
  qw_end "$windows_pid"
done
"$QW_WINE" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
echo "quillwright.exe under wine: window width ${widths[0]}, ${widths[1]}, ${widths[2]} px at 100, 150, 200 %"
for i in 1 2; do
  # Within 5 % of the scale: the client area grows with it, the title bar a little less.
  expected=$((widths[0] * (2 + i) / 2))
  if [ $((widths[i] * 100)) -lt $((expected * 95)) ] || [ $((widths[i] * 100)) -gt $((expected * 105)) ]; then
    echo "quillwright.exe under wine: the window does not follow the display's scale" >&2
    exit 1
  fi
done

#!/usr/bin/env bash
# Cross-builds the whole wizard for Windows with mingw-w64 (Qt for Windows comes from
# build-qt-windows.sh, built once into a cache) and runs under wine:
#   - every test: the core tests, wrapfile.exe against the golden file, and every window test
#     on Qt's offscreen platform with the fonts the Linux build measures with;
#   - the real quillwright.exe on a virtual display: typed into, Create File, the bytes compared
#     with what the Linux program writes for the same keys; the file opened again through the
#     native file dialog and saved to a folder named in Greek and Japanese.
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

# qw_wait_for FILE: until the program has written it.
qw_wait_for() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && sleep 0.5 && return 0
    sleep 0.2
  done
  echo "Not written: $1" >&2
  return 1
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

# The Windows program under wine: the default path is C:\Mission-Info.txt.
drive_c="$WINEPREFIX/drive_c"
rm -f "$drive_c/Mission-Info.txt"
"$QW_WINE" "$QW_WINDOWS_BUILD/window/quillwright.exe" >"$e2e/windows.log" 2>&1 &
windows_pid=$!
qw_window >/dev/null
qw_fill_in
qw_to_create_page
xdotool key alt+c
qw_wait_for "$drive_c/Mission-Info.txt"
if ! cmp "$e2e/home/Mission-Info.txt" "$drive_c/Mission-Info.txt"; then
  diff <(tr -d '\r' <"$e2e/home/Mission-Info.txt") <(tr -d '\r' <"$drive_c/Mission-Info.txt") >&2 || true
  echo "quillwright.exe under wine: the file differs from the Linux program's" >&2
  exit 1
fi
grep -q 'Ada Rook' "$drive_c/Mission-Info.txt"
echo "quillwright.exe under wine: typed, Create File, $(wc -c <"$drive_c/Mission-Info.txt") bytes as on Linux"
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
# The dialog has the file name box focused.
sleep 3
xdotool type --delay 30 'C:\Mission-Info.txt'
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

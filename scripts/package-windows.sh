#!/usr/bin/env bash
# Makes Quillwright for Windows, from this Debian machine, in build-windows/package/:
#   Quillwright-VERSION-windows-x64.zip        runs where it is unpacked
#   Quillwright-VERSION-windows-x64-setup.exe  per-user installer (NSIS), /S for silent
# then tests both under wine on a virtual display: the unpacked program and the installed one
# each write the start-up file exactly, into the user's Documents; the installed one, started
# from its shortcut, puts a name without a folder there too; the manifests in the built .exe
# files; the installer refuses Windows before 10 and a running copy, as the uninstaller does;
# the silent uninstaller leaves the prefix's files and the user's registry as they were before
# the installer ran, keeping the settings; asked, it removes the settings and drafts too.
#
# CPack's ZIP and NSIS generators pack what `cmake --install` puts in place; most of this folder
# is not built here (Qt's DLLs and plugins from the cache, the compiler's runtime, licence texts
# filled in from Debian's package records), so install rules for it would restate these lines in
# CMake, and the NSIS template would still be installer.nsi: the script stays.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"

qw_install_missing nsis zip unzip xvfb xauth xdotool imagemagick
qw_windows_build quillwright

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$QW_WINDOWS_BUILD/CMakeCache.txt")"
name="Quillwright-$version-windows-x64"
out="$QW_WINDOWS_BUILD/package"
stage="$out/$name"
rm -rf "$out"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"

# The program, the Qt it loads and the compiler's runtime, stripped of their symbols.
qt="$QW_WINDOWS_QT"
cp "$QW_WINDOWS_BUILD/window/quillwright.exe" "$stage/"
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for dll in $(qw_mingw_runtime_dlls); do cp "$dll" "$stage/"; done
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Nothing else may be needed: every DLL any of them imports is here or is part of Windows.
x86_64-w64-mingw32-objdump -p "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll |
  sed -n 's/^\tDLL Name: //p' | sort -u >"$out/imports.txt"
for dll in $(cat "$out/imports.txt"); do
  case "$dll" in
  Qt6* | lib*.dll) [ -f "$stage/$dll" ] || { echo "Not shipped but needed: $dll" >&2; exit 1; } ;;
  esac
done

# Licences, and where Qt's source comes from.
cp "$QW_ROOT/LICENSE" "$stage/licenses/LICENSE.txt"
cp "$qt/licenses/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0-only.txt"
cp "$qt/licenses/GPL-3.0-only.txt" "$stage/licenses/GPL-3.0-only.txt"
cp "$qt/licenses/debian-copyright.txt" "$stage/licenses/Qt-debian-copyright.txt"
cp "$qt"/source/*.dsc "$stage/licenses/Qt-source.dsc"
cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright \
  "$stage/licenses/gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-copyright.txt"
qt_debian_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
gcc_version="$("$QW_MINGW_CXX" --version | head -n 1)"
mingw_version="mingw-w64 $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
qt_options="$(sed -n 's/^  -D/      -D/p' "$qt/BUILD-INFO.txt")"
QT_OPTIONS="$qt_options" awk -v qt="${qt_debian_version%%+*}" -v deb="$qt_debian_version" \
  -v gcc="$gcc_version" -v mingw="$mingw_version" '
  /^@QT_OPTIONS@$/ { print ENVIRON["QT_OPTIONS"]; next }
  { gsub(/@QT_VERSION@/, qt); gsub(/@QT_DEBIAN_VERSION@/, deb); gsub(/@GCC_VERSION@/, gcc)
    gsub(/@MINGW_VERSION@/, mingw); print }' \
  "$QW_ROOT/packaging/windows/THIRD-PARTY.txt.in" >"$stage/licenses/THIRD-PARTY.txt"
# Windows editors want CR LF.
find "$stage/licenses" -name '*.txt' -exec sed -i 's/\r\?$/\r/' {} +

# (1) The portable zip: one folder.
(cd "$out" && zip -q -9 -r "$name.zip" "$name")

# (2) The installer: the file list is made here, so the uninstaller removes exactly those.
files="$out/files.nsh"
unfiles="$out/unfiles.nsh"
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
  rel="${dir#"$stage"}"
  printf 'SetOutPath "$INSTDIR%s"\n' "${rel//\//\\}" >>"$files"
  find "$dir" -maxdepth 1 -type f | sort | while IFS= read -r f; do
    printf 'File "%s"\n' "$f" >>"$files"
    rel_f="${f#"$stage"/}"
    printf 'Delete "$INSTDIR\\%s"\n' "${rel_f//\//\\}" >>"$unfiles"
  done
done < <(find "$stage" -type d | sort)
# Folders after their files, deepest first.
find "$stage" -mindepth 1 -type d | sort -r | while IFS= read -r dir; do
  rel="${dir#"$stage"/}"
  printf 'RMDir "$INSTDIR\\%s"\n' "${rel//\//\\}" >>"$unfiles"
done
size_kb="$(du -sk "$stage" | cut -f1)"
app_id="$(sed -n 's/.*kAppId = "\(.*\)";/\1/p' "$QW_WINDOWS_BUILD/generated/quillwright/build_info.h")"
# The picture on the installer's first and last pages: the program's icon on its own dark blue,
# at the size the pages give it (164 by 314 pixels at 100 %).
side="$out/side.bmp"
convert -size 164x314 xc:'#1c2340' \
  \( "$QW_BUILD/packaging/icons/128x128/apps/$app_id.png" \) -gravity north -geometry +0+64 \
  -composite -type TrueColor BMP3:"$side"
makensis -V2 -DVERSION="$version" -DAPP_ID="$app_id" -DSTAGE="$stage" \
  -DICON="$QW_WINDOWS_BUILD/window/quillwright.ico" -DBITMAP="$side" \
  -DSIZE_KB="$size_kb" -DFILES="$files" -DUNFILES="$unfiles" \
  -DOUTFILE="$out/$name-setup.exe" "$QW_ROOT/packaging/windows/installer.nsi"

# The manifests as Windows reads them from the built files (stored uncompressed in each one's
# resources): the installer scales, and the program names Windows 10 and later only, and itself
# by the application id.
installer_manifest="$(tr -d '\r\n' <"$out/$name-setup.exe" | grep -a -o '<assembly.*</assembly>' | head -c 4000)"
grep -q '<dpiAware[^>]*>true</dpiAware>' <<<"$installer_manifest" ||
  { echo "The installer's manifest does not declare DPI awareness" >&2; exit 1; }
program_manifest="$(tr -d '\r\n' <"$stage/quillwright.exe" | grep -a -o '<assembly.*</assembly>' | head -c 4000)"
supported="$(grep -o 'supportedOS Id="[^"]*"' <<<"$program_manifest" | sort -u | tr '\n' ' ')"
[ "$supported" = 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" ' ] ||
  { echo "The program's manifest names other systems than Windows 10 and later: $supported" >&2; exit 1; }
grep -q "assemblyIdentity[^>]*name=\"$app_id\"" <<<"$program_manifest" ||
  { echo "The program's manifest does not carry the application id $app_id" >&2; exit 1; }
echo "Manifests: the installer is DPI-aware; the program supports Windows 10 and later, as $app_id"

echo "Portable zip: $out/$name.zip ($(du -h "$out/$name.zip" | cut -f1))"
echo "Installer:    $out/$name-setup.exe ($(du -h "$out/$name-setup.exe" | cut -f1))"

# ---- Under wine, as a user without the build tree: nothing on WINEPATH. ----
unset WINEPATH
qw_xvfb_start
export LC_ALL=C.UTF-8 LANG=C.UTF-8
drive_c="$WINEPREFIX/drive_c"
user_home="$(qw_wine_user_dir)"
docs="$user_home/Documents"

# The start-up file: the golden file with today's date, as the program names it.
today="$(LC_ALL=C date +'%b %-d, %Y')"
expected="$out/expected-startup.txt"
sed "s/Jun 12, 1999/$today/g" "$QW_ROOT/tests/data/startup_jun_12_1999.txt" >"$expected"

# qw_started COMMAND...: runs it in the background and waits for the program's window, which it
# focuses; QW_PID is the process.
qw_started() {
  "$@" >>"$out/wine.log" 2>&1 &
  QW_PID=$!
  local wid=""
  for _ in $(seq 1 300); do
    wid="$(xdotool search --onlyvisible --name '^Quillwright$' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || { echo "$*: no window appeared" >&2; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
}

# qw_exit: File > Exit, and the program's window gone.
# The caption names the file once one is written, so the window is found by its ending. A busy
# wine may open the menu after the key meant for it has gone: then the menu is closed and
# File > Exit tried again.
qw_exit() {
  for _ in 1 2 3; do
    xdotool key alt+f && sleep 1 && xdotool key x
    for _ in $(seq 1 50); do
      xdotool search --onlyvisible --name 'Quillwright$' >/dev/null 2>&1 || { sleep 1; return 0; }
      sleep 0.2
    done
    xdotool key Escape
  done
  echo "The program did not end on File > Exit" >&2
  return 1
}

# qw_startup_file EXE: starts it, goes to the Create page, Create File, File > Exit; the file in
# the user's Documents must be the start-up file.
qw_startup_file() {
  rm -f "$docs/Mission-Info.txt"
  qw_started "$QW_WINE" "$1"
  xdotool key shift+Tab && sleep 0.3
  xdotool key Right Right Right Right && sleep 0.5
  xdotool key alt+c
  qw_wait_for "$docs/Mission-Info.txt"
  qw_exit
  if ! cmp "$expected" "$docs/Mission-Info.txt"; then
    echo "$1: the start-up file is not as expected" >&2
    return 1
  fi
  rm -f "$docs/Mission-Info.txt"
}

# The zip, unpacked where a user might.
mkdir -p "$drive_c/portable"
unzip -q "$out/$name.zip" -d "$drive_c/portable"
qw_startup_file "$drive_c/portable/$name/quillwright.exe"
echo "Portable zip under wine: the program starts and writes the start-up file exactly, in Documents"

# The installer, silently; what it leaves is compared before and after.
snapshot() {
  (cd "$drive_c" && find . -path ./portable -prune -o -path ./windows -prune \
    -o -path './users/*/Temp' -prune -o -print | sort)
  "$QW_WINE" reg export 'HKCU\Software' "C:\\hkcu.reg" /y >/dev/null 2>&1
  # Wine's own bookkeeping (HKCU\Software\Wine) is not the installer's.
  iconv -f UTF-16LE -t UTF-8 "$drive_c/hkcu.reg" | tr -d '\r' |
    awk '/^\[/ { skip = index($0, "[HKEY_CURRENT_USER\\Software\\Wine") == 1 } !skip'
  rm -f "$drive_c/hkcu.reg"
}
installed="$user_home/AppData/Local/Programs/Quillwright"

# Older Windows is refused with one sentence, before anything is written.
"$QW_WINE" winecfg -v win81 >/dev/null 2>&1
status=0
"$QW_WINE" "$out/$name-setup.exe" /S || status=$?
"$QW_WINE" winecfg -v win10 >/dev/null 2>&1
[ "$status" -ne 0 ] && [ ! -e "$installed" ] ||
  { echo "The installer ran on Windows 8.1 (exit code $status)" >&2; exit 1; }
echo "Installer under wine: refuses Windows 8.1 (exit code $status), installs nothing"

snapshot >"$out/before.txt"
"$QW_WINE" "$out/$name-setup.exe" /S
for f in quillwright.exe Uninstall.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  licenses/THIRD-PARTY.txt; do
  [ -f "$installed/$f" ] || { echo "Not installed: $f" >&2; exit 1; }
done
shortcut="$(find "$drive_c/users" -path '*Start Menu/Programs/Quillwright.lnk' | head -n 1)"
[ -n "$shortcut" ] || { echo "No Start-menu shortcut" >&2; exit 1; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillwright'
"$QW_WINE" reg query "$uninstall_key" /v QuietUninstallString >/dev/null 2>&1 ||
  { echo "No uninstall entry under $uninstall_key" >&2; exit 1; }
echo "Installer under wine: installed silently, Start-menu shortcut, uninstall entry"

qw_startup_file "$installed/quillwright.exe"
echo "Installed program under wine: writes the start-up file exactly"

# Started from its shortcut, as the Start menu starts it (in the shortcut's working folder,
# which is Documents): a name without a folder is written there, and nothing lands in the
# program's own folders.
strings -el "$shortcut" | grep -q 'Documents$' ||
  { echo "The shortcut does not start in Documents: $(strings -el "$shortcut" | tr '\n' ' ')" >&2; exit 1; }
rm -f "$docs/MyLevel.txt"
# Through its C: path: wine's start finds no shortcut on the Z: drive.
qw_started "$QW_WINE" start "$("$QW_WINE" winepath -w "$shortcut" | tr -d '\r')"
xdotool key shift+Tab && sleep 0.3
xdotool key Right Right Right Right Tab ctrl+a
xdotool type --delay 30 'MyLevel.txt'
xdotool key alt+c
qw_wait_for "$docs/MyLevel.txt"

# With the program running, the installer and the uninstaller refuse, changing nothing.
touch -d '2001-01-01' "$installed/quillwright.exe"
status=0
"$QW_WINE" "$out/$name-setup.exe" /S || status=$?
[ "$status" -ne 0 ] && [ "$(stat -c %Y "$installed/quillwright.exe")" = "$(date -d 2001-01-01 +%s)" ] ||
  { echo "The installer replaced the files of a running copy (exit code $status)" >&2; exit 1; }
"$QW_WINE" "$installed/Uninstall.exe" /S
sleep 5
[ -f "$installed/quillwright.exe" ] ||
  { echo "The uninstaller removed a running copy" >&2; exit 1; }
echo "Installer and uninstaller under wine: a running copy is seen (installer exit code $status), nothing changed"
qw_exit
find "$installed" -name 'MyLevel.txt' | grep -q . &&
  { echo "A name without a folder went into the program's folder" >&2; exit 1; }
rm -f "$docs/MyLevel.txt"
echo "Installed program from its shortcut: a name without a folder is written in Documents"

# The uninstaller copies itself to the temporary folder and runs from there: wait for it.
qw_uninstalled() {
  for _ in $(seq 1 150); do
    [ -e "$installed" ] || break
    sleep 0.2
  done
  sleep 1
}
"$QW_WINE" "$installed/Uninstall.exe" /S
qw_uninstalled
snapshot >"$out/after.txt"
if ! diff "$out/before.txt" "$out/after.txt"; then
  echo "The uninstaller left the prefix changed (above)" >&2
  exit 1
fi
settings="$user_home/AppData/Roaming/Quillwright"
[ -d "$settings" ] || { echo "No settings were written to $settings" >&2; exit 1; }
echo "Uninstaller under wine: every file, the shortcut and the registry entries are gone; the settings stay"

# Asked, the uninstaller removes the settings and the drafts as well: a draft made the way the
# program makes one (typed into, closed without creating the file).
"$QW_WINE" "$out/$name-setup.exe" /S
qw_started "$QW_WINE" "$installed/quillwright.exe"
xdotool key Tab
xdotool type --delay 30 'Ada Rook'
sleep 4
qw_exit
draft="$(find "$user_home/AppData" -name 'draft*.json' | head -n 1)"
[ -n "$draft" ] || { echo "The program kept no draft" >&2; exit 1; }
"$QW_WINE" "$installed/Uninstall.exe" >>"$out/wine.log" 2>&1 &
uninstaller_window() {
  for _ in $(seq 1 150); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.2
  done
  echo "No window named $1" >&2
  return 1
}
wid="$(uninstaller_window 'Uninstall')"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 1
# The confirmation page's Uninstall button, then Yes to the question, the newest window.
xdotool key Return
sleep 3
question="$(xdotool search --onlyvisible --name 'Quillwright' 2>/dev/null | tail -n 1)"
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key y
qw_uninstalled
[ ! -e "$settings" ] && [ ! -e "$draft" ] ||
  { echo "Asked to, the uninstaller left the settings or the draft" >&2; exit 1; }
echo "Uninstaller under wine: asked, it removes the settings ($settings) and the draft ($draft)"
xdotool key Return

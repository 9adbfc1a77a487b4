#!/usr/bin/env bash
# Makes Quillwright for Windows, from this Debian machine, in build-windows/package/:
#   Quillwright-VERSION-windows-x64.zip        runs where it is unpacked
#   Quillwright-VERSION-windows-x64-setup.exe  per-user installer (NSIS), /S for silent
# then tests both under wine on a virtual display: the unpacked program and the installed one
# each write the start-up file exactly; the uninstaller leaves the prefix's files and the
# user's registry as they were before the installer ran.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"

qw_install_missing nsis zip unzip xvfb xauth xdotool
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
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$QW_WINDOWS_BUILD/window/quillwright.ico" \
  -DSIZE_KB="$size_kb" -DFILES="$files" -DUNFILES="$unfiles" \
  -DOUTFILE="$out/$name-setup.exe" "$QW_ROOT/packaging/windows/installer.nsi"

echo "Portable zip: $out/$name.zip ($(du -h "$out/$name.zip" | cut -f1))"
echo "Installer:    $out/$name-setup.exe ($(du -h "$out/$name-setup.exe" | cut -f1))"

# ---- Under wine, as a user without the build tree: nothing on WINEPATH. ----
unset WINEPATH
qw_xvfb_start
export LC_ALL=C.UTF-8 LANG=C.UTF-8
drive_c="$WINEPREFIX/drive_c"

# The start-up file: the golden file with today's date, as the program names it.
today="$(LC_ALL=C date +'%b %-d, %Y')"
expected="$out/expected-startup.txt"
sed "s/Jun 12, 1999/$today/g" "$QW_ROOT/tests/data/startup_jun_12_1999.txt" >"$expected"

# qw_startup_file EXE: starts it, goes to the Create page, Create File, File > Exit; the file
# at C:\Mission-Info.txt must be the start-up file.
qw_startup_file() {
  rm -f "$drive_c/Mission-Info.txt"
  "$QW_WINE" "$1" >>"$out/wine.log" 2>&1 &
  local pid=$! wid=""
  for _ in $(seq 1 300); do
    wid="$(xdotool search --onlyvisible --name '^Quillwright$' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || { echo "$1: no window appeared" >&2; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
  xdotool key shift+Tab && sleep 0.3
  xdotool key Right Right Right Right && sleep 0.5
  xdotool key alt+c
  for _ in $(seq 1 100); do
    [ -s "$drive_c/Mission-Info.txt" ] && break
    sleep 0.2
  done
  sleep 0.5
  xdotool key alt+f && sleep 0.5 && xdotool key x
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if ! cmp "$expected" "$drive_c/Mission-Info.txt"; then
    echo "$1: the start-up file is not as expected" >&2
    return 1
  fi
}

# The zip, unpacked where a user might.
mkdir -p "$drive_c/portable"
unzip -q "$out/$name.zip" -d "$drive_c/portable"
qw_startup_file "$drive_c/portable/$name/quillwright.exe"
echo "Portable zip under wine: the program starts and writes the start-up file exactly"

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
rm -f "$drive_c/Mission-Info.txt"
snapshot >"$out/before.txt"
"$QW_WINE" "$out/$name-setup.exe" /S
user_dir="$(cd "$drive_c/users" && ls -d */ | grep -v -x 'Public/' | head -n 1)"
installed="$drive_c/users/${user_dir%/}/AppData/Local/Programs/Quillwright"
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
rm -f "$drive_c/Mission-Info.txt"
echo "Installed program under wine: writes the start-up file exactly"

# The uninstaller copies itself to the temporary folder and runs from there: wait for it.
"$QW_WINE" "$installed/Uninstall.exe" /S
for _ in $(seq 1 150); do
  [ -e "$installed" ] || break
  sleep 0.2
done
sleep 1
snapshot >"$out/after.txt"
if ! diff "$out/before.txt" "$out/after.txt"; then
  echo "The uninstaller left the prefix changed (above)" >&2
  exit 1
fi
echo "Uninstaller under wine: every file, the shortcut and the registry entries are gone"

#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own qt6-base source package, the same Qt version
# the Linux build uses, cross-compiled with Debian's mingw-w64 (posix threads) against the
# host's Qt tools. The result lands in a cache folder keyed by the Qt version, the configure
# options and the compiler; with that folder complete this does nothing.
#
#   bash scripts/build-qt-windows.sh            # build when missing, print the Qt folder
#   bash scripts/build-qt-windows.sh --prefix   # print the Qt folder only, build nothing
#
# The Qt folder (the install prefix) is the only thing on standard output; the build's progress
# goes to standard error.
set -euo pipefail
exec 3>&1 1>&2
QW_SETUP_FUNCTIONS_ONLY=1 source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# The host Qt provides moc, rcc and uic and must be the version being built, so it comes first.
qw_install_missing qt6-base-dev qt6-base-dev-tools cmake ninja-build dpkg-dev perl \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix

qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
mingw_cxx=x86_64-w64-mingw32-g++-posix
mingw_version="$("$mingw_cxx" -dumpfullversion)"

# What the Windows program needs and nothing more. OpenGL is off (the widgets draw in software),
# tablet events are off (Debian's tarball leaves out the tablet headers they need), third-party
# libraries are Qt's bundled copies, and the modules the program never loads are not built.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake"
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DINPUT_opengl=no
  -DFEATURE_tabletevent=OFF
  -DFEATURE_testlib=ON
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_androiddeployqt=OFF
  -DFEATURE_macdeployqt=OFF
  -DFEATURE_windeployqt=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
)

# The toolchain is stored inside the cache, so the Qt there does not depend on this checkout.
# Qt's DLLs use the compiler's runtime DLLs (libstdc++, libgcc_s, libwinpthread).
read -r -d '' qt_toolchain <<'EOF' || true
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

key_hash="$(
  {
    printf '%s\n' "${qt_options[@]}" "$qt_toolchain"
    "$mingw_cxx" --version | head -n 1
    dpkg-query -W -f='${Version}\n' mingw-w64-x86-64-dev
  } | sha256sum | cut -c1-12
)"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/quillwright"
prefix="$cache_root/qt-${qt_version//[^A-Za-z0-9.+-]/_}-windows-mingw${mingw_version//[^A-Za-z0-9.+-]/_}-$key_hash"

if [ "${1:-}" = --prefix ] || [ -f "$prefix/.complete" ]; then
  echo "$prefix" >&3
  exit 0
fi

mkdir -p "$cache_root"
# Two runs at once would build into the same folder; the second waits for the first.
exec 9>"$cache_root/.qt-windows.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix" >&3
  exit 0
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# apt-get source needs a deb-src entry; add one for the mirrors and suites already in use.
if ! apt-get source --print-uris "qt6-base=$qt_version" >/dev/null 2>&1; then
  src_list=/etc/apt/sources.list.d/quillwright-deb-src.sources
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
      # deb822 stanzas: keep those that carry binary packages, as source stanzas.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && !/(^|\n)Enabled: *no/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # One-line entries: the same line as deb-src. Options in brackets stay.
      awk '$1 == "deb" {
             i = 2; opts = ""
             if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
             printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
             for (j = i + 2; j <= NF; j++) printf " %s", $j
             printf "\n\n" }' "$f"
    done
  } | "${as_root[@]}" tee "$src_list.new" >/dev/null
  "${as_root[@]}" mv "$src_list.new" "$src_list"
  echo "Added source entries: $src_list"
  "${as_root[@]}" "${qw_apt_get[@]}" update -qq
fi

work="$cache_root/work-$key_hash"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
echo "Fetching Debian's qt6-base $qt_version source"
apt-get source --download-only "qt6-base=$qt_version" >/dev/null
dpkg-source --no-check -x ./*.dsc src >/dev/null

rm -rf "$prefix"
mkdir -p "$prefix"
printf '%s\n' "$qt_toolchain" >"$prefix/mingw-w64-x86_64.cmake"

start=$(date +%s)
cmake -S src -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${qt_options[@]}"
cmake --build build --parallel "${QW_QT_JOBS:-2}"
cmake --install build
end=$(date +%s)

{
  echo "qt6-base $qt_version from Debian's source package"
  echo "compiler: $("$mingw_cxx" --version | head -n 1)"
  echo "options:"
  printf '  %s\n' "${qt_options[@]}"
  echo "built in $(((end - start) / 60)) min $(((end - start) % 60)) s on $(nproc) cores"
} >"$prefix/BUILD-INFO.txt"
# Qt's sources, as the LGPL asks, are Debian's: the .dsc names the tarballs apt-get source
# fetched. The licences (and Debian's record of every file's) go out with the program.
mkdir -p "$prefix/source" "$prefix/licenses"
cp ./*.dsc "$prefix/source/"
cp src/LICENSES/LGPL-3.0-only.txt src/LICENSES/GPL-3.0-only.txt src/LICENSES/GPL-2.0-only.txt \
  src/LICENSES/Qt-GPL-exception-1.0.txt "$prefix/licenses/"
cp src/debian/copyright "$prefix/licenses/debian-copyright.txt"
touch "$prefix/.complete"
cd /
rm -rf "$work"
echo "Qt for Windows built in $((end - start)) s: $(du -sh "$prefix" | cut -f1)"
echo "$prefix" >&3

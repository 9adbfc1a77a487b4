#!/usr/bin/env bash
# Renders each page of the wizard, the Create page after a Create File, and the About box to
# PNG files under docs/screenshots, from a real window on a virtual X display.
# With --review, renders them instead at 1x and 2x, light and dark, under build/screenshots,
# for looking over every page before a change lands.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# Only this script needs a virtual display; the window grabs its own pixels.
qw_install_missing xvfb xauth
tool="$QW_BUILD/tests/window/quillwright_screenshots"
if [ "${1:-}" = "--review" ]; then
  for scale in 1 2; do
    for look in light dark; do
      out="$QW_BUILD/screenshots/${scale}x-$look"
      mkdir -p "$out"
      args=("$out")
      [ "$look" = dark ] && args+=(dark)
      QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "${args[@]}"
    done
  done
  ls -d "$QW_BUILD"/screenshots/*
  exit 0
fi
out="$QW_ROOT/docs/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" "$tool" "$out"
ls "$out"

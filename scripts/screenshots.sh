#!/usr/bin/env bash
# Renders each page of the wizard, the Create page after a Create File, and the About box to
# PNG files under docs/screenshots, from a real window on a virtual X display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# Only this script needs a virtual display; the window grabs its own pixels.
qw_install_missing xvfb xauth
out="$QW_ROOT/docs/screenshots"
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$QW_BUILD/tests/window/quillwright_screenshots" "$out"
ls "$out"

#!/usr/bin/env bash
# Set-up, then start the wizard.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
if [ ! -x "$QW_BUILD/window/quillwright" ]; then
  echo "The wizard window is not built yet: only the core library and its tests exist." >&2
  exit 1
fi
exec "$QW_BUILD/window/quillwright" "$@"

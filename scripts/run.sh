#!/usr/bin/env bash
# Set-up, then start the wizard.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$QW_BUILD/window/quillwright" "$@"

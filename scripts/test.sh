#!/usr/bin/env bash
# Set-up as for run.sh, then every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ctest --test-dir "$QW_BUILD" --output-on-failure -j "$(nproc)"

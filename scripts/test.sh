#!/usr/bin/env bash
# Set-up as for run.sh, then every test, then which tests skipped and why.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# Tools the saving cases use to plant access lists, attributes and capabilities (they skip
# visibly without them).
qw_install_missing acl attr libcap2-bin e2fsprogs
(cd "$QW_ROOT" && ctest --preset default -j "$(nproc)")

# A skipped test says why on the line after GoogleTest's "Skipped" (for example the saving
# cases that need root to act as other users); count them by reason.
log="$QW_BUILD/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  reasons=$(grep -A1 -E '(^|: )Skipped$' "$log" | grep -v -E '(^|: )Skipped$|^--$' || true)
  if [ -n "$reasons" ]; then
    echo "Skipped, by reason:"
    sort <<<"$reasons" | uniq -c | sort -rn
  else
    echo "No test skipped."
  fi
fi

#!/usr/bin/env bash
# Every test, GUI tests included, built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/. Any sanitizer report fails the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# The sanitize presets hold the build's options and the sanitizers' run-time settings.
build="$QW_ROOT/build-sanitize"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$QW_ROOT" --preset sanitize
fi
cmake --build "$build" -j "$(nproc)"

status=0
(cd "$QW_ROOT" && ctest --preset sanitize -j "$(nproc)") || status=$?
# A report from a process whose exit status no test looks at still counts.
log="$build/Testing/Temporary/LastTest.log"
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  echo "Sanitizer reports in $log:" >&2
  grep -nE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$log" >&2
  status=1
fi
exit "$status"

#!/usr/bin/env bash
# Every test, GUI tests included, built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/. Any sanitizer report fails the run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

build="$QW_ROOT/build-sanitize"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$QW_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLWRIGHT_SANITIZE=ON
fi
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
ASAN_OPTIONS+=":detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
# A report from a process whose exit status no test looks at still counts.
log="$build/Testing/Temporary/LastTest.log"
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
  echo "Sanitizer reports in $log:" >&2
  grep -nE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$log" >&2
  status=1
fi
exit "$status"

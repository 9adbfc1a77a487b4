#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a fixed time on top
# of its seed corpus in fuzz/corpus/. A crash, a broken property, a leak or an input that takes
# longer than 10 s fails the run.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 60 seconds, every target)
#
# New inputs go to build-fuzz/corpus/TARGET (kept between runs), failing inputs to
# build-fuzz/crashes/TARGET/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# libFuzzer and the sanitizer runtimes come with the runtime package of the installed clang's
# own major version.
qw_install_missing clang llvm
clang_major=$(clang -dumpversion | cut -d. -f1)
qw_install_missing "libclang-rt-$clang_major-dev"

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cp1252 wrap read)

build="$QW_ROOT/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$QW_ROOT" --preset fuzz
fi
(cd "$QW_ROOT" && cmake --build --preset fuzz -j "$(nproc)")

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  log="$build/fuzz-$t.log"
  echo "== $t: ${seconds} s"
  dict=()
  [ ! -f "$QW_ROOT/fuzz/$t.dict" ] || dict=(-dict="$QW_ROOT/fuzz/$t.dict")
  status=0
  "$build/fuzz/${t}_fuzz" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" \
    "$build/corpus/$t" "$QW_ROOT/fuzz/corpus/$t" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "== $t: FAILED (exit $status); the input is in $build/crashes/$t/" >&2
    failed+=("$t")
  else
    echo "== $t: ${runs:-?} runs in ${time:-?} s, nothing found"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  echo "Replay one: $build/fuzz/TARGET_fuzz $build/crashes/TARGET/crash-..." >&2
  exit 1
fi

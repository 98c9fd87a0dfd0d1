#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR/fuzz over its seed corpus for SECONDS seconds each.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to BUILD_DIR/fuzz/work/<target> (the seeds in fuzz/corpus stay as committed);
# a finding is written to BUILD_DIR/fuzz/findings/ and makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

mkdir -p "$build/fuzz/findings"
failed=()
for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzzer"
  work="$build/fuzz/work/$target"
  mkdir -p "$work"
  echo "fuzz: $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz/findings/$target-" "$work" "fuzz/corpus/$target" \
      >"$build/fuzz/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/fuzz/$target.log"
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz/$target.log" || true
  fi
  rm -rf "$build/fuzz/scratch" || true  # a run of another target may still be writing there
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in $build/fuzz/findings/)"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran without a finding"

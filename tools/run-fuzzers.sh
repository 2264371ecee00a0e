#!/usr/bin/env bash
# Fuzzes every program of fuzz/ for a bounded time, all at once, each from its seed corpus in
# fuzz/corpus/<name>/ and a working corpus in the build folder. Fails when a fuzzer finds a crash,
# a leak, a timeout or a broken invariant (its input is kept as <build>/fuzz-runs/<name>/crash-*),
# and when a fuzzer with a seed corpus was not built. Prints each fuzzer's time and executions.
#   tools/run-fuzzers.sh [BUILD_DIR (build-fuzz)] [SECONDS_EACH (60)]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${2:-60}
runs="$build/fuzz-runs"

names=()
for seeds in fuzz/corpus/*/; do
  names+=("$(basename "$seeds")")
done
[ ${#names[@]} -gt 0 ] || { echo "run-fuzzers: no seed corpus in fuzz/corpus" >&2; exit 1; }

pids=()
for name in "${names[@]}"; do
  program="$build/fuzz/$name"
  [ -x "$program" ] || { echo "run-fuzzers: $program was not built" >&2; exit 1; }
  rm -rf "${runs:?}/$name"
  mkdir -p "$runs/$name/corpus"
  # New inputs go to the first folder, the working corpus; the seeds in the repo stay as they are.
  # A unit that runs for 10 s counts as a hang; a run may use at most 2 GB.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$runs/$name/" "$runs/$name/corpus" "fuzz/corpus/$name" \
    >"$runs/$name/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$runs/$name/log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  corpus=$(find "$runs/$name/corpus" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "run-fuzzers: $name: ${executions:-?} executions in ${took:-?} s, ${coverage:-cov: ?}," \
      "$corpus new inputs, nothing found"
  else
    failed=1
    echo "run-fuzzers: $name FAILED (exit $status) after ${executions:-?} executions:" >&2
    tail -n 60 "$log" >&2
    ls "$runs/$name"/crash-* "$runs/$name"/leak-* "$runs/$name"/timeout-* "$runs/$name"/oom-* \
      2>/dev/null | sed 's/^/run-fuzzers: input kept as /' >&2 || true
  fi
done
exit $failed

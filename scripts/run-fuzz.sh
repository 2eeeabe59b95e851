#!/usr/bin/env bash
# Runs each fuzz target for a bounded time: usage run-fuzz.sh FUZZ_BUILD DATA_DIR [SECONDS]
# Seeds are the generated data files and every kept case. Fails on a crash, a
# leak, a timeout or running out of memory; the input that did it is left in
# FUZZ_BUILD/fuzz-artifacts/TARGET/, to be kept under tests/fuzz/cases/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
data=$2
seconds=${3:-60}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

run_target() {
  local target=$1 max_len=$2
  shift 2
  local seeds=$build/fuzz-seeds/$target corpus=$build/fuzz-corpus/$target
  local artifacts=$build/fuzz-artifacts/$target log=$build/fuzz-$target.log
  rm -rf "$seeds" "$artifacts"
  mkdir -p "$seeds" "$corpus" "$artifacts"
  cp "$@" "$seeds/"
  cp tests/fuzz/cases/"$target"/* "$seeds/"
  echo "fuzzing $target for $seconds s"
  if ! "$build/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "FAIL: ${target}_fuzz stopped on an input, kept in $artifacts:" >&2
    ls "$artifacts" >&2
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | sed "s/^/  $target /"
}

# Pictures up to the largest generated one; music cut to its first pages, so
# each run decodes a few seconds of sound rather than the whole track. Side by
# side: each fuzzer keeps to one core.
run_target picture 200000 "$data"/*.png &
picture=$!
run_target music 16384 "$data"/house.ogg &
music=$!
failed=0
wait $picture || failed=1
wait $music || failed=1
[ $failed = 0 ] || exit 1
echo "fuzzing: no crash, leak, timeout or out-of-memory"

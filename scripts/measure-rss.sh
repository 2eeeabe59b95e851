#!/usr/bin/env bash
# Resident memory over a whole afterglow-render --bench run: usage
#   measure-rss.sh [BUILD] [extra afterglow-render arguments]
# Runs the demo to 20 s and reports its peak, then the whole demo, sampling the
# resident size every second: flat memory means the whole run peaks where the
# first 20 s did and the samples stay level from the first minute to the end.
set -euo pipefail
build=${1:-build}
shift || true
render=$build/bin/afterglow-render

# Runs the renderer, sampling VmRSS (kB) into $samples every second; leaves the
# process's peak (VmHWM, kB) in $peak.
run_sampled() {
  samples=()
  "$render" --bench "$@" >/dev/null &
  local pid=$! hwm=0
  while kill -0 "$pid" 2>/dev/null; do
    local rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "$hwm")
    [ -n "$rss" ] && samples+=("$rss")
    sleep 1
  done
  wait "$pid"
  peak=$hwm
}

mb() { echo "$(($1 / 1024)) MB"; }

run_sampled --to 20 "$@"
peak_20=$peak
start=$SECONDS
run_sampled "$@"
n=${#samples[@]}
echo "to 20 s:    peak $(mb "$peak_20")"
echo "whole run:  peak $(mb "$peak") over $((SECONDS - start)) s, $n samples"
if [ "$n" -ge 4 ]; then
  # The first quarter of the samples is start-up and the first scenes.
  rest=("${samples[@]:$((n / 4))}")
  sorted=$(printf '%s\n' "${rest[@]}" | sort -n)
  echo "after the first quarter: $(mb "$(head -n1 <<<"$sorted")") to $(mb "$(tail -n1 <<<"$sorted")"); last sample $(mb "${samples[n - 1]}")"
fi

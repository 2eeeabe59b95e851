#!/usr/bin/env bash
# The committed flash report is what the analysis gives today: usage
# flash_report_check.sh RENDERER COMMITTED_REPORT [renderer options...]
# Runs the renderer's --flash-report with the options (none: the whole demo at
# 60 and 85 frames/s) and fails with the difference when the report differs.
set -uo pipefail
renderer=$1
committed=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$renderer" --flash-report "$work/flash-report.txt" "$@" || { echo "FAIL: the renderer exited $?"; exit 1; }
if ! diff -u "$committed" "$work/flash-report.txt"; then
  echo "FAIL: the pictures' flashes changed; if that is meant, replace $committed and its plot"
  echo "with the renderer's new report and plot, and the README's warning line with its warning."
  exit 1
fi
echo "the report is today's"

#!/usr/bin/env bash
# The committed flash report and its plot are what the analysis gives today:
# usage flash_report_check.sh RENDERER COMMITTED_REPORT [renderer options...]
# Runs the renderer's --flash-report with the options (none: the whole demo at
# 60 and 85 frames/s) and fails with the difference when the report differs, or
# when the plot beside it (the report's name with .png) is not byte for byte
# the one the renderer writes now.
set -uo pipefail
renderer=$1
committed=$2
shift 2
committed_plot=${committed%.*}.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$renderer" --flash-report "$work/flash-report.txt" "$@" || { echo "FAIL: the renderer exited $?"; exit 1; }
replace="replace $committed and $committed_plot with the renderer's new report and plot,
and the README's warning line with the report's last line."
if ! diff -u "$committed" "$work/flash-report.txt"; then
  echo "FAIL: the pictures' flashes changed; if that is meant, $replace"
  exit 1
fi
if ! cmp "$committed_plot" "$work/flash-report.png"; then
  echo "FAIL: the plot is not the one the report makes today; if that is meant, $replace"
  exit 1
fi
echo "the report and its plot are today's"

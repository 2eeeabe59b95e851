#!/usr/bin/env bash
# tests/e2e/download_ready.sh, the gate of every download case: a missing or
# stale download or root skips the case (77) with one line naming the make
# target, or fails it (1) where downloads are required; a ready one runs it.
set -uo pipefail
gate=$(cd "$(dirname "$0")/.." && pwd)/e2e/download_ready.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset AFTERGLOW_REQUIRE_DOWNLOADS

# Expects status $1 and, for a refusal, one line matching $2, from the gate
# run with the remaining arguments and a command that says it ran.
expect() {
  local status=$1 line=$2 out
  shift 2
  out=$("$gate" "$@" -- echo ran)
  local got=$?
  [ "$got" -eq "$status" ] || fail "$* gave status $got, expected $status: $out"
  [ "$(wc -l <<<"$out")" -eq 1 ] && grep -qE "$line" <<<"$out" || fail "$* said '$out', expected '$line'"
}

zip=$work/afterglow-windows-x64.zip
root=$work/root
expect 77 "^SKIPPED: .*afterglow-windows-x64.zip is missing: make windows builds it$" windows "$zip"

# Older than every source, then newer than all of them.
touch -d 2001-01-01 "$zip"
expect 77 "^SKIPPED: .*afterglow-windows-x64.zip is older than src/.*: make windows rebuilds it$" windows "$zip"
touch -d tomorrow "$zip"
expect 0 "^ran$" windows "$zip"

# A Linux case needs its root too.
expect 77 "^SKIPPED: .*/root is missing: make linux-roots makes it$" linux "$zip" "$root"
mkdir -p "$root/bin" && ln -s /bin/sh "$root/bin/sh"
expect 0 "^ran$" linux "$zip" "$root"

# Where downloads are required, the same refusals fail.
touch -d 2001-01-01 "$zip"
AFTERGLOW_REQUIRE_DOWNLOADS=1 expect 1 "^FAIL: .* is older than .*: make web rebuilds it$" web "$zip"
rm "$zip"
AFTERGLOW_REQUIRE_DOWNLOADS=1 expect 1 "^FAIL: .* is missing: make linux builds it$" linux "$zip" "$root"
echo "missing, stale, ready and required downloads: as expected"

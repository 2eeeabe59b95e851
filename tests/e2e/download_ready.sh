#!/usr/bin/env bash
# Runs a case of a download only when the download is there and not older than
# the sources it is built from:
#   download_ready.sh KIND DOWNLOAD [ROOT]... -- COMMAND...
# KIND is windows, web or linux, the make target that builds DOWNLOAD; a ROOT,
# a Debian root a Linux case runs in (make linux-roots makes them). Otherwise one
# line says what is missing or stale and which command builds it, and the exit
# status is 77, which CTest counts as skipped; or, with AFTERGLOW_REQUIRE_DOWNLOADS
# set (scripts/run-tests.sh sets it for make test), 1: nothing may be skipped there.
set -euo pipefail
kind=$1 download=$2
shift 2
roots=()
while [ "$1" != -- ]; do roots+=("$1"); shift; done
shift
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

not_ready() {
  if [ -n "${AFTERGLOW_REQUIRE_DOWNLOADS:-}" ]; then
    echo "FAIL: $*"
    exit 1
  fi
  echo "SKIPPED: $*"
  exit 77
}

shown() { realpath -m --relative-base="$source_dir" "$1"; }

[ -e "$download" ] || not_ready "$(shown "$download") is missing: make $kind builds it"
# What goes into every download; the web folder also holds the page, and the
# icons and worker its build script makes.
sources=(src tools cmake packaging CMakeLists.txt)
[ "$kind" = web ] && sources+=(web scripts/web-icons.sh scripts/web-offline.sh)
newer=$(cd "$source_dir" && find "${sources[@]}" -type f -newer "$download" -print -quit)
[ -z "$newer" ] || not_ready "$(shown "$download") is older than $newer: make $kind rebuilds it"
for root in "${roots[@]}"; do
  [ -x "$root/bin/sh" ] || not_ready "$(shown "$root") is missing: make linux-roots makes it"
done
exec "$@"

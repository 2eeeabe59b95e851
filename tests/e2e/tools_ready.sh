#!/usr/bin/env bash
# Runs a case only when the tools it needs are installed:
#   tools_ready.sh PACKAGE=TOOL... -- COMMAND...
# TOOL is a program on the PATH, or the absolute path of a file or folder;
# PACKAGE, the Debian package that installs it. Otherwise one line names the
# missing tool and its package, and the exit status is 77, which CTest counts
# as skipped; or, with AFTERGLOW_REQUIRE_DOWNLOADS set (scripts/run-tests.sh
# sets it for make test, which installs them), 1: nothing may be skipped there.
set -euo pipefail
missing=()
while [ "$1" != -- ]; do
  package=${1%%=*} tool=${1#*=}
  shift
  case "$tool" in
    /*) [ -e "$tool" ] && continue ;;
    *) command -v "$tool" >/dev/null && continue ;;
  esac
  missing+=("$tool (apt-get install $package)")
done
shift
if [ ${#missing[@]} -gt 0 ]; then
  line="not installed: $(IFS=,; echo "${missing[*]}" | sed 's/,/, /g')"
  if [ -n "${AFTERGLOW_REQUIRE_DOWNLOADS:-}" ]; then
    echo "FAIL: $line"
    exit 1
  fi
  echo "SKIPPED: $line"
  exit 77
fi
exec "$@"

#!/usr/bin/env bash
# Writes the web folder's service worker, DIR/sw.js, from TEMPLATE
# (web/sw.js.in): every other file of the folder is kept for visits with no
# network, under a cache named from their names and contents, so a build that
# changes any file is a new worker with a new cache:
#   web-offline.sh TEMPLATE DIR
set -euo pipefail

template=$1
dir=$2
[ -f "$dir/index.html" ] || { echo "web-offline: $dir has no index.html" >&2; exit 1; }

files=$(cd "$dir" && find . -type f ! -path ./sw.js -printf '%P\n' | LC_ALL=C sort)
build=$(cd "$dir" && printf '%s\n' "$files" | tr '\n' '\0' | xargs -0 sha256sum | sha256sum | cut -c1-16)
list=$(printf '%s\n' "$files" | sed 's/.*/  "&",/')
{
  while IFS= read -r line; do
    case $line in
      *@FILES@*) printf '%s\n' "${line%%@FILES@*}[" "$list" "]${line#*@FILES@}" ;;
      *) printf '%s\n' "${line//@BUILD@/$build}" ;;
    esac
  done <"$template"
} >"$dir/sw.js"
echo "web-offline: $(printf '%s\n' "$files" | wc -l) files kept as afterglow-$build"

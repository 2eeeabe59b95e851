#!/usr/bin/env bash
# Builds the browser version and stages dist/afterglow-web/, a folder of static
# files to serve as it is:
#   build-web.sh LINUX_BUILD WEB_BUILD [CACHE_DIR]
# LINUX_BUILD is a native build whose bin/data/ is already generated (the
# generator is deterministic, so its files are the web build's files too); its
# afterglow-render draws the frame the icons are made from.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$1
web_build=$2
cache=${3:-${AFTERGLOW_WEB_CACHE:-$HOME/.cache/afterglow-web}}
jobs=${JOBS:-2}
dist=$root/dist/afterglow-web

die() { echo "build-web: $*" >&2; exit 1; }

data_dir=$linux_build/bin/data
[ -f "$data_dir/house.ogg" ] || die "$data_dir has no generated data (build the 'assets' target first)"

# Debian's own Python for emcc: a python3 shim earlier on the PATH (pyenv) would
# add its start-up time to every compiler call.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
EM_CONFIG=$("$root/scripts/emscripten-config.sh" "$cache" | tail -n 1)
export EM_CONFIG
prefix=$(JOBS=$jobs "$root/scripts/build-web-libs.sh" "$cache" | tail -n 1)
export AFTERGLOW_WEB_LIBS=$prefix

# pkg-config results stay in CMake's cache: a new library set needs a new build folder.
if [ "$(cat "$web_build/libs-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$web_build"
fi
cmake --preset web -S "$root" -B "$web_build" -DAFTERGLOW_DATA_DIR="$(realpath "$data_dir")" >/dev/null
echo "$prefix" >"$web_build/libs-prefix"
cmake --build "$web_build" -j "$jobs" --target afterglow

# Installed (packaging/CMakeLists.txt) beside the old folder and swapped in
# whole, so a failed build leaves the last good one.
stage=$root/dist/.afterglow-web.new
rm -rf "$stage"
cmake --install "$web_build" --prefix "$stage" >/dev/null
# The icons from the native renderer's frame, then the worker, which keeps
# every other file under a name made from them all.
"$root/scripts/web-icons.sh" "$linux_build/bin/afterglow-render" "$stage/manifest.webmanifest" "$stage"
"$root/scripts/web-offline.sh" "$root/web/sw.js.in" "$stage"
rm -rf "$dist.old"
[ -d "$dist" ] && mv "$dist" "$dist.old"
mv "$stage" "$dist"
rm -rf "$dist.old"
# Dated now: the suite takes a folder older than the sources for a stale one.
touch "$dist"
echo "build-web: $dist ($(du -sk "$dist" | cut -f1) KiB)"

#!/usr/bin/env bash
# Cross-builds afterglow.exe and packs dist/afterglow-windows-x64.zip:
#   build-windows.sh LINUX_BUILD WINDOWS_BUILD [CACHE_DIR]
# LINUX_BUILD is a native build whose bin/data/ is already generated (the
# generator is deterministic, so its files are the Windows build's files too).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$1
windows_build=$2
cache=${3:-${AFTERGLOW_WINDOWS_CACHE:-$HOME/.cache/afterglow-windows}}
jobs=${JOBS:-2}
zip_path=$root/dist/afterglow-windows-x64.zip

die() { echo "build-windows: $*" >&2; exit 1; }

data_dir=$linux_build/bin/data
[ -f "$data_dir/house.ogg" ] || die "$data_dir has no generated data (build the 'assets' target first)"

prefix=$(JOBS=$jobs "$root/scripts/build-windows-libs.sh" "$cache" | tail -n 1)
export AFTERGLOW_MINGW_LIBS=$prefix

# pkg-config results stay in CMake's cache: a new library set needs a new build folder.
if [ "$(cat "$windows_build/libs-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$windows_build"
fi
cmake --preset windows -S "$root" -B "$windows_build" -DAFTERGLOW_DATA_DIR="$(realpath "$data_dir")" >/dev/null
echo "$prefix" >"$windows_build/libs-prefix"
# The build checks what afterglow.exe imports (cmake/check_windows_imports.cmake)
# and fails on anything but Windows' own DLLs; CPack then packs what
# packaging/CMakeLists.txt installs.
cmake --build "$windows_build" -j "$jobs" --target package

mkdir -p "$root/dist"
mv "$windows_build/afterglow-windows-x64.zip" "$zip_path"
echo "build-windows: $zip_path ($(du -k "$zip_path" | cut -f1) KiB; imports $(cat "$windows_build/afterglow-imports.txt"))"

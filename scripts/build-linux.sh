#!/usr/bin/env bash
# Builds the Linux download, dist/afterglow-linux-x64.tar.gz, in a Debian 11
# (bullseye) root, so it starts on any x86-64 Linux with glibc 2.31 or newer:
#   build-linux.sh LINUX_BUILD DOWNLOAD_BUILD [CACHE_DIR]
# LINUX_BUILD is a native build whose bin/data/ is already generated (the
# generator is deterministic, so its files are the download's files too);
# DOWNLOAD_BUILD is the build folder on this side of the root.
#
# The root and the libraries are made (or reused) by build-linux-libs.sh. The
# root runs bullseye's CMake 3.18, which reads no presets: the settings are
# given here.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$1
download_build=$2
cache=${3:-${AFTERGLOW_LINUX_CACHE:-$HOME/.cache/afterglow-linux}}
jobs=${JOBS:-2}
tarball=$root/dist/afterglow-linux-x64.tar.gz

die() { echo "build-linux: $*" >&2; exit 1; }

data_dir=$linux_build/bin/data
[ -f "$data_dir/house.ogg" ] || die "$data_dir has no generated data (build the 'assets' target first)"

prefix=$(JOBS=$jobs "$root/scripts/build-linux-libs.sh" "$cache" | tail -n 1)
build_root=$(cat "$prefix/build-root")

# pkg-config results stay in CMake's cache: a new library set needs a new build folder.
if [ "$(cat "$download_build/libs-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$download_build"
fi
mkdir -p "$download_build"
echo "$prefix" >"$download_build/libs-prefix"

in_root() {
  "$root/scripts/in-root.sh" "$build_root" \
    --bind "$root:src" --bind "$(realpath "$download_build"):build:rw" --bind "$prefix:libs" \
    --bind "$(realpath "$data_dir"):data" \
    --env CC=clang-13 --env CXX=clang++-13 -- "$@"
}

# The build checks what afterglow needs (cmake/check_linux_needs.cmake) and
# fails on any library beyond the C library's own or a glibc newer than 2.31;
# CPack then packs what packaging/CMakeLists.txt installs.
in_root cmake -G Ninja -S /mnt/src -B /mnt/build -DCMAKE_BUILD_TYPE=Release \
  -DAFTERGLOW_LINUX_LIBS=/mnt/libs -DAFTERGLOW_DATA_DIR=/mnt/data >/dev/null
in_root cmake --build /mnt/build -j "$jobs" --target package

mkdir -p "$root/dist"
mv "$download_build/afterglow-linux-x64.tar.gz" "$tarball"
echo "build-linux: $tarball ($(du -k "$tarball" | cut -f1) KiB; needs $(cat "$download_build/afterglow-needs.txt"))"

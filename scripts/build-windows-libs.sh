#!/usr/bin/env bash
# Cross-builds SDL2, libpng, libogg and libvorbis for 64-bit Windows from
# Debian's own source packages (zlib comes from Debian's mingw package) and
# prints the install prefix on the last line of standard output.
#
#   build-windows-libs.sh [CACHE_DIR]     default ~/.cache/afterglow-windows
#
# The prefix is kept in CACHE_DIR under a key made of the source package
# versions, the toolchain's and zlib's package versions and the build scripts,
# so a Debian update or a change of build options builds a new one; an
# unchanged set is reused at once. Downloaded sources are kept in CACHE_DIR/sources.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/.." && pwd)/cmake/mingw-w64-x86_64.cmake
cache=${1:-${AFTERGLOW_WINDOWS_CACHE:-$HOME/.cache/afterglow-windows}}
jobs=${JOBS:-2}
name=build-windows-libs
deps=windows
# shellcheck source=debian-sources.sh
. "$here/debian-sources.sh"

require_tools apt-get apt-cache dpkg-source x86_64-w64-mingw32-gcc-posix cmake ninja
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

fetch_sources libsdl2 libpng1.6 libogg libvorbis
key_packages g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
choose_prefix win64 "$0" "$here/debian-sources.sh" "$toolchain"
reuse_finished_prefix

start_build
export AFTERGLOW_MINGW_LIBS=$prefix
build_one libogg -DINSTALL_DOCS=OFF
build_one libvorbis
build_one libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
# Only what the demo uses: video, events, timers, threads and audio.
build_one libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILE=OFF
finish_build

#!/usr/bin/env bash
# Builds zlib, libpng, libogg and libvorbis for the browser (static
# WebAssembly libraries, Debian's Emscripten) from Debian's own source packages
# and prints the install prefix on the last line of standard output.
#
#   build-web-libs.sh [CACHE_DIR]     default ~/.cache/afterglow-web
#
# The prefix is kept in CACHE_DIR under a key made of the source package
# versions, the emscripten package version and the build scripts, so a Debian
# update or a change of build options builds a new one; an unchanged set is
# reused at once. Downloaded sources are kept in CACHE_DIR/sources, Emscripten's
# writable cache in CACHE_DIR/emcache-* (scripts/emscripten-config.sh).
#
# Everything is single-threaded (no -pthread): the page must run from plain
# static files, without the cross-origin isolation shared memory needs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/.." && pwd)/cmake/emscripten-wasm32.cmake
cache=${1:-${AFTERGLOW_WEB_CACHE:-$HOME/.cache/afterglow-web}}
jobs=${JOBS:-2}
name=build-web-libs
deps=web
# shellcheck source=debian-sources.sh
. "$here/debian-sources.sh"

require_tools apt-get apt-cache dpkg-source emcc emconfigure emmake cmake ninja make
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
EM_CONFIG=$("$here/emscripten-config.sh" "$cache" | tail -n 1)
export EM_CONFIG
# Debian's emcc runs under the system Python: another python3 first on the PATH
# (a pyenv shim, say) costs most of a second on every compiler call.
export EMSDK_PYTHON=/usr/bin/python3

fetch_sources zlib libpng1.6 libogg libvorbis
key_packages emscripten
choose_prefix wasm32 "$0" "$here/debian-sources.sh" "$toolchain"
reuse_finished_prefix

start_build
export AFTERGLOW_WEB_LIBS=$prefix
# Only the prefix's own pkg-config files: the build machine's would bring in
# its native headers.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig

# Debian's zlib source lacks the Windows resource file its CMake build names:
# zlib's own configure script, static only.
build_zlib() {
  local source_dir
  source_dir=$(unpack_source zlib)
  log "zlib: configuring and building"
  (cd "$source_dir" && run_logged zlib emconfigure ./configure --static --prefix="$prefix" &&
    run_logged zlib emmake make -j "$jobs" libz.a && run_logged zlib emmake make install)
}

build_zlib
build_one libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF
build_one libogg -DINSTALL_DOCS=OFF
build_one libvorbis
finish_build

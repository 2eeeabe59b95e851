#!/usr/bin/env bash
# Builds zlib, libpng, libogg, libvorbis and SDL2 for the Linux download, as
# static libraries, from Debian's own source packages (the versions the Windows
# and web builds use), inside a Debian 11 (bullseye) build root, so that
# nothing in them asks for a glibc newer than 2.31. Prints the install prefix
# on the last line of standard output; the build root's folder is in its
# build-root file.
#
#   build-linux-libs.sh [CACHE_DIR]     default ~/.cache/afterglow-linux
#
# The build root is kept in CACHE_DIR/roots (scripts/debian-root.sh) and the
# prefix in CACHE_DIR/x64-KEY, KEY made of the source package versions, the
# build root (the archive's state and its package list) and the build scripts,
# so a Debian update or a change of build options builds a new set; an
# unchanged set is reused at once. Downloaded sources are kept in CACHE_DIR/sources.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-${AFTERGLOW_LINUX_CACHE:-$HOME/.cache/afterglow-linux}}
jobs=${JOBS:-2}
name=build-linux-libs
deps=linux
# shellcheck source=debian-sources.sh
. "$here/debian-sources.sh"

require_tools apt-get apt-cache dpkg-source mmdebstrap unshare
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# Bullseye's clang 13 (its GCC 10 lacks some of the C++20 the demo uses) on
# bullseye's libstdc++ 10, bullseye's CMake 3.18, and the headers of what SDL
# loads at run time: X11, Wayland, EGL, ALSA, PulseAudio, D-Bus. GL's headers
# come with libgl-dev; nothing links libGL.
build_root=$("$here/debian-root.sh" "$cache" build bullseye \
  clang-13 libstdc++-10-dev binutils libc6-dev make cmake ninja-build pkg-config \
  libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev libxss-dev \
  libxkbcommon-dev libwayland-dev wayland-protocols libegl-dev libgl-dev \
  libasound2-dev libpulse-dev libdbus-1-dev | tail -n 1)

fetch_sources zlib libpng1.6 libogg libvorbis libsdl2
# The root's name stands for its suite, packages, archive state and script.
key_text+="root_$(basename "$(dirname "$build_root")")"$'\n'
choose_prefix x64 "$0" "$here/debian-sources.sh"
reuse_finished_prefix

start_build
mkdir -p "$prefix"

# Runs a build step in the root: the work folder at /mnt/work, the prefix at
# /mnt/libs (the path its pkg-config files name, found before the root's own),
# clang as the compiler.
in_root() {
  local package=$1
  shift
  run_logged "$package" "$here/in-root.sh" "$build_root" \
    --bind "$work:work:rw" --bind "$prefix:libs:rw" \
    --env CC=clang-13 --env CXX=clang++-13 --env "CFLAGS=-O2 -fPIC" \
    --env PKG_CONFIG_PATH=/mnt/libs/lib/pkgconfig -- "$@"
}

# Configures a CMake-built library in the root, builds and installs it.
build_in_root() {
  local package=$1
  shift
  unpack_source "$package" >/dev/null
  log "$package: configuring and building"
  in_root "$package" cmake -G Ninja -S "/mnt/work/src-$package" -B "/mnt/work/build-$package" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/mnt/libs -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@"
  in_root "$package" cmake --build "/mnt/work/build-$package" -j "$jobs"
  in_root "$package" cmake --install "/mnt/work/build-$package"
}

# Debian's zlib source lacks the Windows resource file its CMake build names,
# and its CMake build makes a shared library too: zlib's own configure script.
unpack_source zlib >/dev/null
log "zlib: configuring and building"
in_root zlib sh -c "cd /mnt/work/src-zlib && ./configure --static --prefix=/mnt/libs &&
  make -j $jobs libz.a && make install"
build_in_root libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT=/mnt/libs
build_in_root libogg -DINSTALL_DOCS=OFF
build_in_root libvorbis
# Only what the demo uses (video, events, timers, threads, audio), with the
# desktop's libraries loaded when SDL starts rather than linked: X11, Wayland,
# ALSA, PulseAudio (PipeWire serves both of those), and D-Bus. Bullseye's
# PipeWire is older than SDL's own PipeWire driver needs. No run path into
# the build root.
build_in_root libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_RPATH=OFF \
  -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON \
  -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON \
  -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF -DSDL_SNDIO=OFF \
  -DSDL_LIBSAMPLERATE=OFF -DSDL_KMSDRM=OFF -DSDL_RPI=OFF -DSDL_VIVANTE=OFF -DSDL_DIRECTFB=OFF \
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILE=OFF
# SDL leaves out what its build does not find: all four must be there, loaded
# at run time. The libraries it loads are listed for the record.
for driver in VIDEO_DRIVER_X11 VIDEO_DRIVER_WAYLAND AUDIO_DRIVER_ALSA AUDIO_DRIVER_PULSEAUDIO; do
  grep -q "^#define SDL_${driver}_DYNAMIC " "$prefix/include/SDL2/SDL_config.h" ||
    die "SDL was built without SDL_${driver}_DYNAMIC"
done
grep -h '_DYNAMIC' "$prefix/include/SDL2/SDL_config.h" | sed -n 's/.*"\(.*\)".*/\1/p' | sort -u \
  >"$prefix/loaded-at-run-time.txt"
echo "$build_root" >"$prefix/build-root"
finish_build

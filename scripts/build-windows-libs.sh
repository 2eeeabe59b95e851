#!/usr/bin/env bash
# Cross-builds SDL2, libpng, libogg and libvorbis for 64-bit Windows from
# Debian's own source packages (zlib comes from Debian's mingw package) and
# prints the install prefix on the last line of standard output.
#
#   build-windows-libs.sh [CACHE_DIR]     default ~/.cache/afterglow-windows
#
# The prefix is kept in CACHE_DIR under a key made of the source package
# versions, the toolchain's and zlib's package versions and this script, so a
# Debian update or a change of build options builds a new one; an unchanged set
# is reused at once. Downloaded sources are kept in CACHE_DIR/sources.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(cd "$here/.." && pwd)/cmake/mingw-w64-x86_64.cmake
cache=${1:-${AFTERGLOW_WINDOWS_CACHE:-$HOME/.cache/afterglow-windows}}
source_packages=(libsdl2 libpng1.6 libogg libvorbis)
jobs=${JOBS:-2}

log() { echo "build-windows-libs: $*" >&2; }
die() { log "$*"; exit 1; }

for tool in apt-get apt-cache dpkg-source x86_64-w64-mingw32-gcc-posix cmake ninja; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh windows installs it)"
done

mkdir -p "$cache/sources"
cache=$(cd "$cache" && pwd)

# Newest first, as apt would pick them.
source_versions() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}

# The newest version of a source package that the archive actually serves (a
# mirror may list a security update it does not carry); prints the .dsc path.
fetch_source() {
  local package=$1 version dsc
  local versions
  versions=$(source_versions "$package")
  [ -n "$versions" ] || die "no source entry for $package: are the deb-src entries enabled (scripts/install-deps.sh windows) and apt-get update run?"
  for version in $versions; do
    dsc="$cache/sources/${package}_${version#*:}.dsc"
    if [ -f "$dsc" ]; then echo "$dsc"; return 0; fi
    if (cd "$cache/sources" && apt-get source -qq --download-only -o APT::Sandbox::User=root \
          "$package=$version" >/dev/null 2>&1); then
      echo "$dsc"
      return 0
    fi
    log "$package $version could not be downloaded; trying an older version"
  done
  die "no version of the source package $package could be downloaded"
}

package_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || die "package $1 is not installed"
}

declare -A dsc_of
key_text=""
for package in "${source_packages[@]}"; do
  dsc_of[$package]=$(fetch_source "$package")
  key_text+="$(basename "${dsc_of[$package]}" .dsc)"$'\n'
done
key_text+="g++-mingw-w64-x86-64-posix_$(package_version g++-mingw-w64-x86-64-posix)"$'\n'
key_text+="libz-mingw-w64-dev_$(package_version libz-mingw-w64-dev)"$'\n'
key_text+="build-script_$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache/win64-$key"

if [ -f "$prefix/.complete" ]; then
  log "using the cached libraries in $prefix"
  echo "$prefix"
  exit 0
fi

log "building the Windows libraries into $prefix:"
printf '  %s\n' $key_text >&2
work=$(mktemp -d "$cache/.work-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed in place (pkg-config files name their prefix); only a finished
# build gets its .complete mark, so an interrupted one is started over.
rm -rf "$prefix"
export AFTERGLOW_MINGW_LIBS=$prefix

# Unpacks with Debian's patches applied, configures, builds and installs one library.
build_one() {
  local package=$1
  shift
  local source_dir="$work/src-$package" build_dir="$work/build-$package"
  dpkg-source -q -x "${dsc_of[$package]}" "$source_dir" >/dev/null 2>"$work/$package.log" ||
    { cat "$work/$package.log" >&2; die "unpacking $package failed"; }
  log "$package: configuring and building"
  if ! { cmake -G Ninja -S "$source_dir" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
           -DBUILD_SHARED_LIBS=OFF "$@" &&
         cmake --build "$build_dir" -j "$jobs" &&
         cmake --install "$build_dir"; } >>"$work/$package.log" 2>&1; then
    tail -n 30 "$work/$package.log" >&2
    die "building $package failed (full log above)"
  fi
}

build_one libogg -DINSTALL_DOCS=OFF
build_one libvorbis
build_one libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
# Only what the demo uses: video, events, timers, threads and audio.
build_one libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILE=OFF

printf '%s' "$key_text" >"$prefix/versions.txt"
touch "$prefix/.complete"
log "done"
echo "$prefix"

#!/usr/bin/env bash
# Prepares a writable Emscripten cache for Debian's emscripten package and
# prints the path of the config file that uses it (for EM_CONFIG) on the last
# line of standard output.
#
#   emscripten-config.sh [CACHE_DIR]     default ~/.cache/afterglow-web
#
# Debian ships the system libraries (libc, libc++, libGL, ...) prebuilt in a
# frozen, read-only cache: a library variant it lacks cannot be built there, and
# /usr must stay untouched. The copy, CACHE_DIR/emcache-KEY, is keyed by the
# package version and this script; its prebuilt archives are symbolic links into
# Debian's cache (emcc only reads them and writes new variants beside them), the
# rest is copied. Nothing is downloaded: the build never asks for a port.
set -euo pipefail

cache=${1:-${AFTERGLOW_WEB_CACHE:-$HOME/.cache/afterglow-web}}
debian_root=/usr/share/emscripten
debian_cache=$debian_root/cache

log() { echo "emscripten-config: $*" >&2; }
die() { log "$*"; exit 1; }

command -v emcc >/dev/null || die "emcc is missing (scripts/install-deps.sh web installs it)"
[ -f "$debian_root/.emscripten" ] || die "$debian_root/.emscripten is missing: is Debian's emscripten package installed?"
[ -d "$debian_cache/sysroot" ] || die "$debian_cache/sysroot is missing: Debian's prebuilt libraries are not installed"

version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null) || die "the emscripten package is not installed"
key=$(printf 'emscripten_%s\nconfig-script_%s\n' "$version" "$(sha256sum <"$0" | cut -c1-16)" |
  sha256sum | cut -c1-16)
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
dir=$cache/emcache-$key
config=$dir/emscripten.cfg

if [ -f "$dir/.complete" ]; then
  echo "$config"
  exit 0
fi

log "preparing a writable Emscripten cache in $dir"
work=$(mktemp -d "$cache/.emcache-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Directories and small files are copied, the archives linked. The lock file is
# left behind: emcc creates its own, writable one.
(cd "$debian_cache" && find . -type d) | (cd "$work" && mkdir -p cache && cd cache && xargs mkdir -p)
(cd "$debian_cache" && find . -type f ! -name cache.lock ! -name '*.a' -print0) |
  (cd "$debian_cache" && xargs -0 cp --parents -t "$work/cache")
(cd "$debian_cache" && find . -type f -name '*.a' -print0) |
  (cd "$work/cache" && xargs -0 -I{} ln -s "$debian_cache/{}" "{}")

# Debian's settings (LLVM 14, binaryen, node) with the cache made writable.
# Debian's JavaScript modules (acorn, which emcc's optimizer needs) live in
# /usr/share/nodejs; Debian's node looks there by itself, another node (a
# NodeSource build, say) only through NODE_PATH.
{
  echo "# Written by afterglow's scripts/emscripten-config.sh from $debian_root/.emscripten."
  grep -v '^[[:space:]]*FROZEN_CACHE[[:space:]]*=' "$debian_root/.emscripten"
  echo
  echo "FROZEN_CACHE = False"
  echo "CACHE = '$dir/cache'"
  echo "import os"
  echo "os.environ['NODE_PATH'] = os.pathsep.join(filter(None, ['/usr/share/nodejs', os.environ.get('NODE_PATH')]))"
} >"$work/emscripten.cfg"

# Moved into place whole, so a half-made cache is never seen; another build
# that got there first is as good.
touch "$work/.complete"
mv -T "$work" "$dir" 2>/dev/null || [ -f "$dir/.complete" ] || die "cannot create $dir"
echo "$config"

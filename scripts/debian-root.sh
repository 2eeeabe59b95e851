#!/usr/bin/env bash
# Makes a minimal Debian root with mmdebstrap (or reuses the one already made)
# and prints its folder on the last line of standard output:
#
#   debian-root.sh CACHE_DIR NAME SUITE PACKAGE...
#
# The root holds Debian's essential packages and the named ones (without
# recommends, documentation or translations), from the suite's main component
# on DEBIAN_MIRROR (default http://deb.debian.org/debian). It is kept in
# CACHE_DIR/roots/NAME-SUITE-KEY, KEY made of the package list, this script and
# the suite's package index (its hash in the suite's signed InRelease), so an
# archive update or another package list makes a new root and an unchanged one
# is reused at once. Without the archive, the newest root made from the same
# list and script is reused.
#
# Needs root (mmdebstrap's root mode) and a mount namespace of its own, so no
# mount of the build outlives it.
set -euo pipefail

log() { echo "debian-root: $*" >&2; }
die() { log "$*"; exit 1; }

[ $# -ge 3 ] || die "usage: debian-root.sh CACHE_DIR NAME SUITE PACKAGE..."
cache=$1 name=$2 suite=$3
shift 3
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
command -v mmdebstrap >/dev/null || die "mmdebstrap is missing (scripts/install-deps.sh linux installs it)"
[ "$(id -u)" -eq 0 ] || die "making a Debian root needs root"
mkdir -p "$cache/roots"
roots=$(cd "$cache/roots" && pwd)

packages=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
config=$({ echo "$suite $mirror $packages"; cat "$0"; } | sha256sum | cut -c1-12)
stem="$roots/$name-$suite-$config"

newest_finished() {
  local dir
  # shellcheck disable=SC2012  # names are ours: no spaces
  for dir in $(ls -dt "$stem"-* 2>/dev/null); do
    [ -f "$dir/.complete" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# The package index's hash changes whenever any package of the suite does.
release=$(mktemp)
trap 'rm -f "$release"' EXIT
if /usr/lib/apt/apt-helper download-file "$mirror/dists/$suite/InRelease" "$release" >/dev/null 2>&1; then
  index=$(awk '/^SHA256:/ { sha = 1; next } /^[^ ]/ { sha = 0 }
               sha && $3 == "main/binary-amd64/Packages.xz" { print $1 }' "$release")
  [ -n "$index" ] || die "$suite's InRelease lists no main/binary-amd64/Packages.xz"
  dir="$stem-$(echo "$index" | cut -c1-12)"
else
  dir=$(newest_finished) || die "cannot reach $mirror for $suite, and no $name root of it is cached"
  log "cannot reach $mirror: reusing $dir"
fi

if [ -f "$dir/.complete" ]; then
  log "using the cached $suite root in $dir"
  echo "$dir/root"
  exit 0
fi

log "making a $suite root in $dir (${packages% })"
partial="$dir.partial-$$"
trap 'rm -f "$release"; rm -rf "$partial"' EXIT
rm -rf "$partial"
mkdir -p "$partial"
# A mount namespace of its own: whatever mmdebstrap mounts in the root goes
# with it, even if it is killed.
unshare --mount --propagation private -- \
  mmdebstrap --quiet --mode=root --variant=essential --components=main \
    --aptopt='APT::Install-Recommends "false"' \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
    --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
    --dpkgopt='path-exclude=/usr/share/info/*' \
    --include="$(echo "$packages" | tr ' ' ',' | sed 's/,$//')" \
    "$suite" "$partial/root" "$mirror" >&2 ||
  die "mmdebstrap failed for $suite"
chroot "$partial/root" dpkg-query -W -f='${Package} ${Version}\n' >"$partial/packages.txt"
touch "$partial/.complete"
if ! mv -T "$partial" "$dir" 2>/dev/null; then
  # Another run made the same root meanwhile.
  [ -f "$dir/.complete" ] || die "cannot move $partial to $dir"
  rm -rf "$partial"
fi
log "done: $(wc -l <"$dir/packages.txt") packages, $(du -sm "$dir/root" | cut -f1) MB"
echo "$dir/root"

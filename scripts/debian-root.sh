#!/usr/bin/env bash
# Makes a minimal Debian root with mmdebstrap (or reuses the one already made)
# and prints its folder on the last line of standard output:
#
#   debian-root.sh CACHE_DIR NAME SUITE PACKAGE...
#
# The root holds Debian's essential packages and the named ones (without
# recommends, documentation or translations), from the suite's main component.
# It comes from DEBIAN_MIRROR (default http://deb.debian.org/debian) or, when
# that no longer serves the suite (as happens to a release some time after the
# next one), from DEBIAN_ARCHIVE_MIRROR (default http://archive.debian.org/debian);
# one line says which. It is kept in CACHE_DIR/roots/NAME-SUITE-KEY-INDEX, KEY
# made of the package list and the options below, INDEX of the suite's package
# index (its hash in the suite's signed InRelease), so an archive update or
# another package list makes a new root, an unchanged one is reused at once,
# whichever mirror made it. Without either mirror, the newest root made from
# the same list is reused.
#
# As root, mmdebstrap's root mode in a mount namespace of its own, so no mount
# of the build outlives it; as anyone else, its unshare mode, which needs
# newuidmap (package uidmap) and the user's subordinate ids in /etc/subuid and
# /etc/subgid (scripts/install-deps.sh linux, run as root, sets both up). The
# files of such a root belong to those ids: scripts/in-root.sh runs in it.
set -euo pipefail

log() { echo "debian-root: $*" >&2; }
die() { log "$*"; exit 1; }

[ $# -ge 3 ] || die "usage: debian-root.sh CACHE_DIR NAME SUITE PACKAGE..."
cache=$1 name=$2 suite=$3
shift 3
primary=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
archive=${DEBIAN_ARCHIVE_MIRROR:-http://archive.debian.org/debian}
command -v mmdebstrap >/dev/null || die "mmdebstrap is missing (scripts/install-deps.sh linux installs it)"
if [ "$(id -u)" -eq 0 ]; then
  mode=root
else
  mode=unshare
  user=$(id -un)
  command -v newuidmap >/dev/null || die "newuidmap is missing (scripts/install-deps.sh linux, as root, installs uidmap)"
  grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null ||
    die "$user has no subordinate ids in /etc/subuid and /etc/subgid (scripts/install-deps.sh linux, as root, adds them)"
fi
mkdir -p "$cache/roots"
roots=$(cd "$cache/roots" && pwd)

packages=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
options=(--variant=essential --components=main
  --aptopt='APT::Install-Recommends "false"'
  --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright'
  --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/locale/*'
  --dpkgopt='path-exclude=/usr/share/info/*')
# What the root holds, not where it came from nor how it was made.
config=$(echo "$suite $packages ${options[*]}" | sha256sum | cut -c1-12)
stem="$roots/$name-$suite-$config"

newest_finished() {
  local dir
  # shellcheck disable=SC2012  # names are ours: no spaces
  for dir in $(ls -dt "$stem"-* 2>/dev/null); do
    [ -f "$dir/.complete" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# A root of the unshare mode has files of the user's subordinate ids: removed
# from a user namespace that maps them, as mmdebstrap made them.
remove_tree() {
  if [ "$mode" = root ]; then
    rm -rf "$@"
  else
    unshare --user --map-auto --map-root-user rm -rf "$@"
  fi
}

release=$(mktemp)
trap 'rm -f "$release"' EXIT
# The suite's package index hash on a mirror, or nothing when the mirror does
# not serve the suite (or cannot be reached). The hash changes whenever any
# package of the suite does.
index_on() {
  /usr/lib/apt/apt-helper -o Acquire::Retries=1 download-file "$1/dists/$suite/InRelease" "$release" >/dev/null 2>&1 ||
    return 1
  awk '/^SHA256:/ { sha = 1; next } /^[^ ]/ { sha = 0 }
       sha && $3 == "main/binary-amd64/Packages.xz" { print $1; found = 1 }
       END { exit !found }' "$release"
}

aptopts=()
if index=$(index_on "$primary"); then
  mirror=$primary
  log "$suite from $mirror"
elif index=$(index_on "$archive"); then
  mirror=$archive
  # An archived release's signature may have outlived its validity date.
  aptopts=(--aptopt='Acquire::Check-Valid-Until "false"')
  log "$suite from the archive mirror $mirror ($primary does not serve it)"
fi
if [ -n "${mirror:-}" ]; then
  dir="$stem-$(echo "$index" | cut -c1-12)"
else
  dir=$(newest_finished) ||
    die "neither $primary nor $archive serves $suite, and no $name root of it is cached"
  log "$suite from neither $primary nor $archive: reusing $dir"
fi

if [ -f "$dir/.complete" ]; then
  log "using the cached $suite root in $dir"
  echo "$dir/root"
  exit 0
fi

log "making a $suite root in $dir (${packages% }), $mode mode"
partial="$dir.partial-$$"
trap 'rm -f "$release"; remove_tree "$partial"' EXIT
remove_tree "$partial"
mkdir -p "$partial"
run=(mmdebstrap --quiet --mode="$mode" "${options[@]}" "${aptopts[@]}"
  --include="$(echo "$packages" | tr ' ' ',' | sed 's/,$//')" "$suite" "$partial/root" "$mirror")
if [ "$mode" = root ]; then
  # A mount namespace of its own: whatever mmdebstrap mounts in the root goes
  # with it, even if it is killed.
  unshare --mount --propagation private -- "${run[@]}" >&2 || die "mmdebstrap failed for $suite"
else
  "${run[@]}" >&2 || die "mmdebstrap failed for $suite"
fi
dpkg-query --admindir="$partial/root/var/lib/dpkg" -W -f='${Package} ${Version}\n' >"$partial/packages.txt"
echo "$mirror" >"$partial/mirror"
touch "$partial/.complete"
if ! mv -T "$partial" "$dir" 2>/dev/null; then
  # Another run made the same root meanwhile.
  [ -f "$dir/.complete" ] || die "cannot move $partial to $dir"
  remove_tree "$partial"
fi
log "done: $(wc -l <"$dir/packages.txt") packages, $(du -sm "$dir/root" 2>/dev/null | cut -f1) MB"
echo "$dir/root"

#!/usr/bin/env bash
# Runs a command inside a Debian root that debian-root.sh made, leaving the
# root as it is:
#
#   in-root.sh ROOT [--bind HOST_DIR:NAME[:rw]]... [--x11] [--env NAME=VALUE]... -- COMMAND...
#
# The command sees the root read-only, with /proc, /dev, an empty /tmp, each
# HOST_DIR at /mnt/NAME (read-only unless :rw) and, with --x11, the X server's
# sockets and authority. Its environment is PATH, HOME and XDG_CACHE_HOME in
# /tmp (Mesa finds its shader cache from the password file's home, otherwise),
# LANG=C.UTF-8 and the --env ones. All of it happens in a mount namespace of its own, so no
# mount outlives the command however it ends, and every step is exec'd: the
# process the caller started is the command itself, and killing it is enough.
#
# As anyone but root, a user namespace's: the user is its root, so what is
# bound in from this side stays the user's own, and the user's subordinate ids,
# which own the files of a root made by mmdebstrap's unshare mode, follow from 1
# on, so its root may read them all. /proc is then this side's, bound in: a new
# one would need a pid namespace, whose first process outlives a killed caller.
set -euo pipefail

die() { echo "in-root: $*" >&2; exit 1; }

[ $# -ge 1 ] || die "usage: in-root.sh ROOT [--bind HOST_DIR:NAME[:rw]]... [--x11] [--env NAME=VALUE]... -- COMMAND..."
root=$(realpath "$1")
shift
[ -x "$root/bin/sh" ] || die "$root is not a Debian root"
binds=()
envs=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp XDG_CACHE_HOME=/tmp/.cache
  LANG=C.UTF-8)
x11=
while [ $# -gt 0 ]; do
  case "$1" in
    --bind) binds+=("$2"); shift 2 ;;
    --x11) x11=1; shift ;;
    --env) envs+=("$2"); shift 2 ;;
    --) shift; break ;;
    *) die "unknown option $1" ;;
  esac
done
[ $# -gt 0 ] || die "no command"
namespace=(unshare --mount --propagation private)
proc=new
if [ "$(id -u)" -ne 0 ]; then
  user=$(id -un)
  grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null ||
    die "$user has no subordinate ids in /etc/subuid and /etc/subgid (scripts/install-deps.sh linux, as root, adds them)"
  namespace=(unshare --user --map-auto --map-root-user --mount --propagation private)
  proc=bound
fi

xauthority=
if [ -n "$x11" ]; then
  [ -d /tmp/.X11-unix ] || die "no X server sockets in /tmp/.X11-unix"
  [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ] && xauthority=$XAUTHORITY
fi

# shellcheck disable=SC2016  # expanded by the inner shell
exec "${namespace[@]}" -- bash -euc '
  root=$1 x11=$2 xauthority=$3 proc=$4 nbinds=$5
  shift 5
  mount --bind "$root" "$root"
  mount -o remount,bind,ro "$root"
  if [ "$proc" = new ]; then
    mount -t proc proc "$root/proc"
  else
    mount --rbind /proc "$root/proc"
  fi
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$root/mnt"
  for ((i = 0; i < nbinds; i++)); do
    IFS=: read -r dir name mode <<<"$1"
    shift
    mkdir "$root/mnt/$name"
    mount --bind "$dir" "$root/mnt/$name"
    [ "$mode" = rw ] || mount -o remount,bind,ro "$root/mnt/$name"
  done
  if [ -n "$x11" ]; then
    mkdir -m 1777 "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    if [ -n "$xauthority" ]; then
      cp "$xauthority" "$root/tmp/.Xauthority"
      set -- XAUTHORITY=/tmp/.Xauthority "$@"
    fi
  fi
  exec chroot "$root" /usr/bin/env -i "$@"
' in-root "$root" "$x11" "$xauthority" "$proc" "${#binds[@]}" "${binds[@]}" "${envs[@]}" "$@"

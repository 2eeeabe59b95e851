#!/usr/bin/env bash
# Which mirror scripts/debian-root.sh takes a suite from, and which cached root
# it reuses, with both mirrors on this machine: a local server or a port that
# refuses. mmdebstrap is a stand-in that lays out a root holding one package
# and notes the mirror it was given; the real one needs the archive.
set -uo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/debian-root.sh
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Skipped without them; under make test (AFTERGLOW_REQUIRE_DOWNLOADS, set by
# scripts/run-tests.sh), whose install step adds them, a failure.
if [ "$(id -u)" -ne 0 ] && ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
  line="$(id -un) has no subordinate ids (scripts/install-deps.sh linux, as root, adds them)"
  [ -n "${AFTERGLOW_REQUIRE_DOWNLOADS:-}" ] && fail "$line"
  echo "SKIPPED: $line"
  exit 77
fi

mkdir -p "$work/bin" "$work/served/new/dists/bullseye" "$work/served/old/dists/bullseye"
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/sh
for last; do :; done
target=$(eval echo "\${$(($# - 1))}")
echo "$last" >>"$FAKE_LOG"
mkdir -p "$target/var/lib/dpkg" && printf 'Package: base-files\nStatus: install ok installed\nMaintainer: m\nVersion: 11.1\nArchitecture: amd64\nDescription: d\n' >"$target/var/lib/dpkg/status"
FAKE
chmod +x "$work/bin/mmdebstrap"
export FAKE_LOG=$work/mmdebstrap.log
: >"$FAKE_LOG"
# Two states of the suite's archive, told apart by their package index; the
# new one on two mirrors.
for state in new old; do
  printf 'Suite: oldoldstable\nSHA256:\n %s 100 main/binary-amd64/Packages.xz\n' \
    "$(echo "$state" | sha256sum | cut -d' ' -f1)" >"$work/served/$state/dists/bullseye/InRelease"
done
cp -r "$work/served/new" "$work/served/archived"
python3 -c '
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()' "$work/served" >"$work/port" &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
[ -n "$port" ] || fail "the local server did not start"
refused=http://127.0.0.1:$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')/debian
new=http://127.0.0.1:$port/new archived=http://127.0.0.1:$port/archived old=http://127.0.0.1:$port/old
missing=http://127.0.0.1:$port/gone

# Runs the script with the two mirrors; its root on $root, its messages in $said.
make_root() {
  said=$(DEBIAN_MIRROR=$1 DEBIAN_ARCHIVE_MIRROR=$2 PATH="$work/bin:$PATH" \
    "$script" "$work/cache" test bullseye libx11-6 2>&1 >"$work/out") || fail "exit $?: $said"
  root=$(tail -n 1 "$work/out")
  [ -d "$root/var/lib/dpkg" ] || fail "no root in '$root': $said"
}
mirror_lines() { grep -c "^debian-root: bullseye from" <<<"$said"; }

# The primary mirror serves the suite: it is made from there, and said so.
make_root "$new" "$refused"
[ "$(cat "$FAKE_LOG")" = "$new" ] || fail "made from '$(cat "$FAKE_LOG")', not the primary $new"
[ "$(mirror_lines)" -eq 1 ] && grep -qx "debian-root: bullseye from $new" <<<"$said" ||
  fail "no one line naming the primary: $said"
made_from_primary=$root

# The primary refuses, the archive mirror serves the same state: the root the
# primary made is reused, nothing is made, one line says the archive was used.
make_root "$refused" "$archived"
[ "$root" = "$made_from_primary" ] || fail "the cached root was not reused: $said"
[ "$(wc -l <"$FAKE_LOG")" -eq 1 ] || fail "a root was made again"
[ "$(mirror_lines)" -eq 1 ] && grep -qx "debian-root: bullseye from the archive mirror $archived ($refused does not serve it)" <<<"$said" ||
  fail "no one line naming the archive mirror: $said"

# The primary no longer has the suite (404), the archive holds a newer state:
# a new root from the archive.
make_root "$missing" "$old"
[ "$(tail -n 1 "$FAKE_LOG")" = "$old" ] || fail "made from '$(tail -n 1 "$FAKE_LOG")', not the archive $old"
[ "$root" != "$made_from_primary" ] || fail "another state of the archive reused the old root"
grep -q "from the archive mirror $old" <<<"$said" || fail "$said"
made_from_archive=$root

# Neither serves it: the newest root made is reused, with a line saying so.
touch "$(dirname "$made_from_archive")"
make_root "$refused" "$refused"
[ "$root" = "$made_from_archive" ] || fail "reused $root, not the newest $made_from_archive: $said"
[ "$(mirror_lines)" -eq 1 ] && grep -q "^debian-root: bullseye from neither .*: reusing" <<<"$said" || fail "$said"
[ "$(wc -l <"$FAKE_LOG")" -eq 2 ] || fail "a root was made without a mirror"
echo "primary, archive fallback, reuse across mirrors and offline reuse: as expected"

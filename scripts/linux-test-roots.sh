#!/usr/bin/env bash
# Makes (or reuses) the Debian roots the Linux download is tested on, Debian 11,
# 12 and 13, and links each as LINK_DIR/SUITE for the suite
# (tests/e2e/linux_e2e.sh):
#   linux-test-roots.sh LINK_DIR [CACHE_DIR]     default ~/.cache/afterglow-linux
# Each holds Debian's essential packages, Mesa's GLX driver and the X client
# libraries SDL loads for its X11 driver, and nothing else: no sound system, no
# SDL, no C++ runtime. A fourth, LINK_DIR/sound, is Debian 12's with ALSA's and
# PulseAudio's client libraries added. The roots are kept in CACHE_DIR/roots
# (debian-root.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
links=$1
cache=${2:-${AFTERGLOW_LINUX_CACHE:-$HOME/.cache/afterglow-linux}}

# libgl1 is libglvnd's libGL.so.1, which SDL opens; libglx-mesa0 and
# libgl1-mesa-dri are Mesa's GLX and its software rasteriser.
packages=(
  libgl1 libglx-mesa0 libgl1-mesa-dri
  libx11-6 libxext6 libxcursor1 libxi6 libxfixes3 libxrandr2 libxss1
)

# The three at once: making a root mostly waits on the archive and on dpkg.
mkdir -p "$links"
suites=(bullseye bookworm trixie sound)
pids=()
for suite in bullseye bookworm trixie; do
  "$here/debian-root.sh" "$cache" test "$suite" "${packages[@]}" >"$links/.$suite.root" &
  pids+=($!)
done
"$here/debian-root.sh" "$cache" sound bookworm "${packages[@]}" libasound2 libpulse0 >"$links/.sound.root" &
pids+=($!)
failed=0
for i in "${!suites[@]}"; do
  suite=${suites[$i]}
  if wait "${pids[$i]}"; then
    ln -sfn "$(tail -n 1 "$links/.$suite.root")" "$links/$suite"
  else
    echo "linux-test-roots: the $suite root could not be made" >&2
    failed=1
  fi
  rm -f "$links/.$suite.root"
done
exit $failed

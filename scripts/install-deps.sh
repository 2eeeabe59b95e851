#!/usr/bin/env bash
# Installs the Debian packages a make target needs, and nothing more:
#   install-deps.sh run    building and running the demo
#   install-deps.sh test   also the offscreen renderer, the test suite and its X server
#   install-deps.sh checked   clang and its sanitizer runtimes, for the fuzz targets
#                             and the sanitizer build (with run and test)
# Idempotent: packages already installed are skipped.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0
  libfreetype-dev fonts-dejavu-core
)
test_packages=(
  libegl-dev libegl-mesa0
  libgtest-dev libgmock-dev
  xvfb xdotool x11-utils openbox
  ffmpeg
)
checked_packages=(
  clang-14 libclang-rt-14-dev llvm-14
)

packages=("${run_packages[@]}")
for target in "${@:-run}"; do
  case "$target" in
    run) ;;
    test) packages+=("${test_packages[@]}") ;;
    checked) packages+=("${checked_packages[@]}") ;;
    *) echo "install-deps.sh: unknown target '$target' (run, test, checked)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}"
  echo "Run as root: apt-get update && ${cmd[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
"${cmd[@]}"

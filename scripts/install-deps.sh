#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the tools need.
# Idempotent: packages already installed are skipped.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libpng-dev zlib1g-dev
  libvorbis-dev libogg-dev
  libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils openbox
  ffmpeg
)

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

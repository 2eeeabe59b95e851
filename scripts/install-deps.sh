#!/usr/bin/env bash
# Installs the Debian packages a make target needs, and nothing more:
#   install-deps.sh run    building and running the demo
#   install-deps.sh test   also the offscreen renderer, the test suite, its X server
#                          and a compiler cache
#   install-deps.sh checked   clang and its sanitizer runtimes, for the fuzz targets
#                             and the sanitizer build (with run and test)
#   install-deps.sh windows  the mingw-w64 cross toolchain, Wine, and the Debian
#                            source entries the Windows libraries are built from
#   install-deps.sh web      Debian's Emscripten toolchain and the Debian source
#                            entries the web libraries are built from
#   install-deps.sh webtest  the browsers the web build is tested in and their
#                            drivers: Chromium and chromedriver; Firefox ESR,
#                            driven through its own WebDriver BiDi on
#                            python3-websockets; WebKit's MiniBrowser and
#                            WebKitWebDriver; for the last two, in windows, an X
#                            server each, and Firefox a sound server with a
#                            null sink; and, with npm (Debian's unless one is
#                            installed already), the accessibility
#                            checker axe-core (AXE_VERSION) into .webtest/ in the
#                            source tree, where the page's axe case finds it
#   install-deps.sh linux    mmdebstrap, which makes the Debian roots the Linux
#                            download is built in and tested on, and the Debian
#                            source entries its libraries are built from; for
#                            anyone but root to make and enter those roots, uidmap
#                            and subordinate ids for every user account
# Idempotent: packages already installed are skipped.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0
  libfreetype-dev fonts-dejavu-core
)
# ccache: the builds in fresh folders (CI's clean clone, the checked builds)
# compile only what changed.
test_packages=(
  libegl-dev libegl-mesa0
  libgtest-dev libgmock-dev
  xvfb xdotool x11-utils openbox
  ffmpeg ccache
)
checked_packages=(
  clang-14 libclang-rt-14-dev llvm-14
)
windows_packages=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  dpkg-dev ninja-build python3
  wine wine64
)
# emscripten brings its own clang, lld, LLVM, binaryen and node dependencies;
# ffmpeg cuts the icons from a frame.
web_packages=(
  emscripten
  dpkg-dev ninja-build python3 ffmpeg
)
webtest_packages=(
  chromium chromium-driver python3
  firefox-esr python3-websockets pulseaudio
  webkit2gtk-driver
  xvfb ffmpeg
)
# Pinned: another version checks other rules, and the page's axe case must not
# change its verdict by itself. tests/e2e/CMakeLists.txt names where it goes.
AXE_VERSION=4.10.3
axe_folder="$(cd "$(dirname "$0")/.." && pwd)/.webtest"
# mmdebstrap makes the roots from Debian's archive; dpkg-dev unpacks the sources;
# uidmap's newuidmap lets a user's namespace hold the roots' owners; python3
# reads the sound the ALSA case plays.
linux_packages=(
  mmdebstrap dpkg-dev uidmap python3
)

packages=("${run_packages[@]}")
for target in "${@:-run}"; do
  case "$target" in
    run) ;;
    test) packages+=("${test_packages[@]}") ;;
    checked) packages+=("${checked_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}"); want_sources=1 ;;
    web) packages+=("${web_packages[@]}"); want_sources=1 ;;
    webtest) packages+=("${webtest_packages[@]}"); want_axe=1
             # A Node.js of another origin brings its own npm, which Debian's conflicts with.
             command -v npm >/dev/null || packages+=(npm) ;;
    linux) packages+=("${linux_packages[@]}"); want_sources=1; want_subids=1 ;;
    *) echo "install-deps.sh: unknown target '$target' (run, test, checked, windows, web, webtest, linux)" >&2; exit 2 ;;
  esac
done

# True when apt already knows a deb-src entry of a Debian archive.
sources_have_debian_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -qE '^[[:space:]]*deb-src[[:space:]].*debian' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; missing = 1 }
         /(^|\n)Types:[^\n]*deb-src/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ { missing = 0 }
         END { exit missing }' "$f" && return 0
  done
  return 1
}

# deb-src twins of the machine's own Debian entries, so the sources come from the
# same archive and release as the installed packages.
write_debian_src_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]].*debian.*)$/deb-src\1/p' "$f"
  done >/etc/apt/sources.list.d/afterglow-deb-src.list
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done >/etc/apt/sources.list.d/afterglow-deb-src.sources
  [ -s /etc/apt/sources.list.d/afterglow-deb-src.list ] || rm /etc/apt/sources.list.d/afterglow-deb-src.list
  [ -s /etc/apt/sources.list.d/afterglow-deb-src.sources ] || rm /etc/apt/sources.list.d/afterglow-deb-src.sources
}

# Every user account (uids from login.defs' UID_MIN to UID_MAX) without
# subordinate ids gets 65536 of each after the highest block given, as useradd
# gives a new account.
add_subordinate_ids() {
  local min max user uid next file
  min=$(awk '$1 == "UID_MIN" { print $2 }' /etc/login.defs 2>/dev/null)
  max=$(awk '$1 == "UID_MAX" { print $2 }' /etc/login.defs 2>/dev/null)
  getent passwd | while IFS=: read -r user _ uid _; do
    [ "$uid" -ge "${min:-1000}" ] && [ "$uid" -le "${max:-60000}" ] || continue
    for file in /etc/subuid /etc/subgid; do
      grep -q "^$user:" "$file" 2>/dev/null && continue
      next=$(awk -F: 'BEGIN { n = 100000 } $2 + $3 > n { n = $2 + $3 } END { print n }' "$file" 2>/dev/null)
      echo "$user:${next:-100000}:65536" >>"$file"
      echo "install-deps: subordinate ids ${next:-100000}-$((${next:-100000} + 65535)) for $user in $file"
    done
  done
}

need_update=
if [ -n "${want_subids:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    add_subordinate_ids
  elif ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null || ! grep -q "^$(id -un):" /etc/subgid 2>/dev/null; then
    echo "$(id -un) has no subordinate ids for the Debian roots; run this script as root to add them."
    exit 1
  fi
fi
if [ -n "${want_sources:-}" ] && ! sources_have_debian_src; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Debian source entries (deb-src) are missing; run this script as root to add them."
    exit 1
  fi
  write_debian_src_entries
  need_update=1
fi

# axe-core from npm's registry, once its client is installed; again only when
# the version pinned is not the one there.
install_axe() {
  local manifest="$axe_folder/node_modules/axe-core/package.json"
  if [ -f "$manifest" ] && grep -qE "^ *\"version\": *\"$AXE_VERSION\"" "$manifest"; then
    return 0
  fi
  npm install --prefix "$axe_folder" --no-save --no-audit --no-fund --no-package-lock \
      "axe-core@$AXE_VERSION"
  [ -f "$axe_folder/node_modules/axe-core/axe.min.js" ] ||
    { echo "install-deps: axe-core $AXE_VERSION did not install into $axe_folder" >&2; exit 1; }
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  [ -n "$need_update" ] && apt-get update -qq
  [ -n "${want_axe:-}" ] && install_axe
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
[ -n "${want_axe:-}" ] && install_axe
exit 0

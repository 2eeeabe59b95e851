# Building libraries from Debian's own source packages (patches applied) into a
# cached prefix; sourced by build-windows-libs.sh and build-web-libs.sh.
#
# The caller sets, before sourcing: name (for messages), deps (the
# install-deps.sh target that brings the tools and the deb-src entries) and
# cache (the cache folder; sources are kept in cache/sources). Before building
# it also sets toolchain (a CMake toolchain file) and jobs.
#
# The prefix is named after a key made of the source package versions, the
# toolchain's package versions and the build scripts, so a Debian update or a
# change of build options builds a new one; an unchanged set is reused at once.

log() { echo "$name: $*" >&2; }
die() { log "$*"; exit 1; }

require_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps.sh $deps installs it)"
  done
}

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
  [ -n "$versions" ] || die "no source entry for $package: are the deb-src entries enabled (scripts/install-deps.sh $deps) and apt-get update run?"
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

# Fetches the source packages; their versions go into the key.
fetch_sources() {
  local package
  mkdir -p "$cache/sources"
  for package; do
    dsc_of[$package]=$(fetch_source "$package")
    key_text+="$(basename "${dsc_of[$package]}" .dsc)"$'\n'
  done
}

# Installed (toolchain) packages whose versions go into the key.
key_packages() {
  local package
  for package; do
    key_text+="${package}_$(package_version "$package")"$'\n'
  done
}

# Sets prefix to CACHE/STEM-KEY, the given build files included in the key.
choose_prefix() {
  local stem=$1
  shift
  key_text+="build-script_$(cat "$@" | sha256sum | cut -c1-16)"$'\n'
  prefix="$cache/$stem-$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
}

# A finished prefix ends the script at once.
reuse_finished_prefix() {
  if [ -f "$prefix/.complete" ]; then
    log "using the cached libraries in $prefix"
    echo "$prefix"
    exit 0
  fi
}

# Installed in place (pkg-config files name their prefix); only a finished
# build gets its .complete mark, so an interrupted one is started over.
start_build() {
  log "building the libraries into $prefix:"
  printf '  %s\n' $key_text >&2
  work=$(mktemp -d "$cache/.work-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  rm -rf "$prefix"
}

# Unpacks a source package with Debian's patches applied; prints the folder.
unpack_source() {
  local package=$1 source_dir="$work/src-$1"
  dpkg-source -q -x "${dsc_of[$package]}" "$source_dir" >/dev/null 2>"$work/$package.log" ||
    { cat "$work/$package.log" >&2; die "unpacking $package failed"; }
  echo "$source_dir"
}

# Runs a build step of a package with its output in the package's log, shown
# when the step fails.
run_logged() {
  local package=$1
  shift
  if ! "$@" >>"$work/$package.log" 2>&1; then
    tail -n 30 "$work/$package.log" >&2
    die "building $package failed (full log above)"
  fi
}

# Configures a CMake-built library with the toolchain, builds and installs it.
build_one() {
  local package=$1
  shift
  local source_dir build_dir="$work/build-$package"
  source_dir=$(unpack_source "$package")
  log "$package: configuring and building"
  run_logged "$package" cmake -G Ninja -S "$source_dir" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  run_logged "$package" cmake --build "$build_dir" -j "$jobs"
  run_logged "$package" cmake --install "$build_dir"
}

finish_build() {
  printf '%s' "$key_text" >"$prefix/versions.txt"
  touch "$prefix/.complete"
  log "done"
  echo "$prefix"
}

#!/usr/bin/env bash
# Cross-builds afterglow.exe and packs dist/afterglow-windows-x64.zip:
#   build-windows.sh LINUX_BUILD WINDOWS_BUILD [CACHE_DIR]
# LINUX_BUILD is a native build whose bin/data/ is already generated (the
# generator is deterministic, so its files are the Windows build's files too).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$1
windows_build=$2
cache=${3:-${AFTERGLOW_WINDOWS_CACHE:-$HOME/.cache/afterglow-windows}}
jobs=${JOBS:-2}
zip_path=$root/dist/afterglow-windows-x64.zip

die() { echo "build-windows: $*" >&2; exit 1; }

data_dir=$linux_build/bin/data
[ -f "$data_dir/house.ogg" ] || die "$data_dir has no generated data (build the 'assets' target first)"

prefix=$(JOBS=$jobs "$root/scripts/build-windows-libs.sh" "$cache" | tail -n 1)
export AFTERGLOW_MINGW_LIBS=$prefix

# pkg-config results stay in CMake's cache: a new library set needs a new build folder.
if [ "$(cat "$windows_build/libs-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$windows_build"
fi
cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "$prefix" >"$windows_build/libs-prefix"
cmake --build "$windows_build" -j "$jobs" --target afterglow

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
x86_64-w64-mingw32-strip -o "$stage/afterglow.exe" "$windows_build/bin/afterglow.exe"
cp -r "$data_dir" "$stage/data"
sed 's/$/\r/' "$root/packaging/README-windows.txt" >"$stage/README.txt"

# Nothing but Windows' own DLLs may be imported: a compiler runtime or library
# DLL here would be missing on a clean machine.
system_dlls='^(kernel32|user32|gdi32|opengl32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|msvcrt|api-ms-win-.*)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$stage/afterglow.exe" | sed -n 's/^\s*DLL Name: //p')
foreign=$(echo "$imports" | grep -viE "$system_dlls" || true)
[ -z "$foreign" ] || die "afterglow.exe needs DLLs that Windows does not have: $(echo $foreign)"

mkdir -p "$root/dist"
(cd "$stage" && cmake -E tar cf "$stage.zip" --format=zip afterglow.exe README.txt data)
mv "$stage.zip" "$zip_path"
echo "build-windows: $zip_path ($(du -k "$zip_path" | cut -f1) KiB; imports $(echo $imports))"

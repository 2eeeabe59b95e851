#!/usr/bin/env bash
# Runs the whole CTest suite (or, with ctest arguments after the build folder,
# a part of it), TEST_JOBS (default 2) tests at a time. Without a display,
# starts a private Xvfb with a small window manager so the window tests have a
# real full-screen window.
set -euo pipefail
build=${1:-build}
shift || true

cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  openbox >/dev/null 2>&1 &
  wm_pid=$!
fi

# Here a download or Debian root that is missing or stale fails its cases
# instead of skipping them (tests/e2e/download_ready.sh).
export AFTERGLOW_REQUIRE_DOWNLOADS=1
cd "$build"
# Two at a time: the tests mark what they must have to themselves
# (the CMakeLists.txt files under tests/).
ctest --output-on-failure -j "${TEST_JOBS:-2}" "$@"

#!/usr/bin/env bash
# The Linux download in a minimal Debian root: usage linux_e2e.sh CASE TARBALL ROOT
# ROOT is one of the roots scripts/linux-test-roots.sh makes (essential packages,
# Mesa's GLX driver and the X client libraries, no sound system; the "sound"
# root adds ALSA's and PulseAudio's libraries). Every case unpacks the tarball
# into a fresh folder on this side and runs the demo inside the root
# (scripts/in-root.sh: a mount namespace of its own, the root read-only), on
# the suite's X server.
# Cases: letterbox, escape, missing_picture, no_display, no_sound, version,
# alsa (in the sound root).
set -uo pipefail
case_name=$1
tarball=$(realpath -m "$2")
root=$(realpath -m "$3")
in_root=$(cd "$(dirname "$0")/../../scripts" && pwd)/in-root.sh
work=$(mktemp -d)
pid=
reader=
cleanup() {
  # The demo is the process started (in-root.sh execs down to it), so its
  # mount namespace, and every mount in it, goes with it.
  local p
  for p in $pid $reader; do
    kill "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/process_waits.sh"

[ -f "$tarball" ] || fail "$tarball is missing (make linux builds it)"
[ -x "$root/bin/sh" ] || fail "$root is no Debian root (scripts/linux-test-roots.sh makes them)"
[ -n "${DISPLAY:-}" ] || fail "no X display (scripts/run-tests.sh starts one)"
echo "root: $(cat "$root/etc/debian_version" 2>/dev/null) in $root"

mkdir "$work/app"
tar -xzf "$tarball" -C "$work/app" || fail "cannot unpack $tarball"
[ -x "$work/app/afterglow/afterglow" ] || fail "no afterglow/afterglow in $tarball"

# Runs the unpacked demo in the root with any arguments, in the background,
# from / (not its own folder); in-root.sh options go before "--".
start_demo() {
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  "$in_root" "$root" --bind "$work/app:app" "${options[@]}" -- \
    /mnt/app/afterglow/afterglow "$@" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
}

start_on_display() {
  start_demo --x11 --env "DISPLAY=$DISPLAY" ${home:+--bind "$home:home:rw" --env HOME=/mnt/home} -- "$@"
}
home=

# Starts the demo on the display and lets it play $1 seconds.
play_for() {
  start_on_display
  wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
  sleep "$1"
  kill -0 "$pid" 2>/dev/null || fail "exited early: $(cat "$work/stderr")"
}

press_escape() {
  local window
  window=$(xdotool search --name '^afterglow$' | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
  xdotool key Escape
}

read -r screen_w screen_h < <(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

grab_screen() {
  ffmpeg -loglevel error -f x11grab -video_size "${screen_w}x$screen_h" -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" -y || fail "no screenshot"
}

# One row of the last grabbed screen as "r g b" lines, one per pixel.
screen_row() {
  od -An -v -tu1 -w3 -j $(($1 * screen_w * 3)) -N $((screen_w * 3)) "$work/screen.rgb"
}

# Counts the non-black pixels of columns [from, to) in a screen_row listing.
lit_between() {
  awk -v from="$1" -v to="$2" 'NR > from && NR <= to && $1 + $2 + $3 > 0 { n++ } END { print n + 0 }'
}

# Escape, then the demo must be gone with status 0 within a second.
escape_ends_it() {
  press_escape
  local start
  start=$(date +%s%N)
  wait_exit 5 || fail "still running 5 s after Escape"
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  [ "$status" -eq 0 ] || fail "status $status after Escape: $(cat "$work/stderr")"
  [ "$elapsed_ms" -lt 1000 ] || fail "took $elapsed_ms ms to end after Escape"
}

# The root's mounts live in the demo's own mount namespace: none may show here.
no_mounts_left() {
  [ -z "$pid" ] || fail "the demo is still running"
  ! grep -qF " $root" /proc/self/mounts || fail "mounts of $root left behind: $(grep -F " $root" /proc/self/mounts)"
}

case "$case_name" in
  letterbox)
    play_for 4
    # 640 x 480 keeps 4:3 on a wider screen: a box of the screen's height,
    # centred between black bars, from the top edge to the bottom edge.
    box_w=$((screen_h * 4 / 3))
    bar=$(((screen_w - box_w) / 2))
    [ "$bar" -ge 40 ] || fail "the ${screen_w}x$screen_h screen is not wide enough for bars at its sides"
    grab_screen
    middle=$(screen_row $((screen_h / 2)))
    top=$(screen_row 3)
    left_bar=$(lit_between 0 $((bar - 8)) <<<"$middle")
    right_bar=$(lit_between $((screen_w - bar + 8)) "$screen_w" <<<"$middle")
    picture=$(lit_between $((bar + 4)) $((screen_w - bar - 4)) <<<"$middle")
    picture_top=$(lit_between $((bar + 4)) $((screen_w - bar - 4)) <<<"$top")
    echo "lit pixels: left bar $left_bar, right bar $right_bar, picture row $picture of $box_w, top row $picture_top"
    [ "$left_bar" -eq 0 ] || fail "the left bar is not black"
    [ "$right_bar" -eq 0 ] || fail "the right bar is not black"
    # A quarter of the row lit at least: not a black or half-drawn picture.
    [ "$picture" -gt $((box_w / 4)) ] || fail "the picture is black or does not fill its box"
    [ "$picture_top" -gt 0 ] || fail "the picture does not reach the top edge"
    escape_ends_it
    ;;
  escape)
    play_for 2
    escape_ends_it
    echo "ended $elapsed_ms ms after Escape with status 0"
    ;;
  missing_picture)
    rm "$work/app/afterglow/data/pic07.png"
    start_on_display
    wait_exit 30 || fail "did not stop"
    [ "$status" -eq 1 ] || fail "status $status, expected 1: $(cat "$work/stderr")"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "expected one line, got: $(cat "$work/stderr")"
    grep -q "data/pic07.png" "$work/stderr" || fail "the file is not named: $(cat "$work/stderr")"
    cat "$work/stderr"
    ;;
  no_display)
    # Neither the X server's sockets nor DISPLAY.
    start_demo --
    wait_exit 30 || fail "did not stop"
    [ "$status" -eq 255 ] || fail "status $status, expected 255: $(cat "$work/stderr")"
    grep -qx "Unable to create graphics" "$work/stderr" || fail "message missing: $(cat "$work/stderr")"
    ;;
  no_sound)
    # The roots have neither ALSA's nor PulseAudio's library: one line, then
    # the picture goes on.
    play_for 3
    grep -q "^afterglow: no audio output (.*); playing on without sound$" "$work/stderr" ||
      fail "no line about the missing audio output: $(cat "$work/stderr")"
    grab_screen
    before=$(md5sum <"$work/screen.rgb")
    sleep 1
    grab_screen
    [ "$(md5sum <"$work/screen.rgb")" != "$before" ] || fail "the picture stopped without sound"
    escape_ends_it
    head -n 1 "$work/stderr"
    ;;
  alsa)
    # ALSA's default device writes to a pipe that this side reads: SDL loads
    # libasound when it starts (PulseAudio's library is there too, without a
    # server) and the music comes out. ALSA's null device takes samples as fast
    # as they come, so the silence played before the first frame fills as much
    # of the pipe as start-up takes (on a loaded machine most of 2 MB): the
    # reader skips it, keeps 2 MB (about 11 s) from the first sound on and
    # drops the rest.
    home=$work/home
    mkdir "$home"
    mkfifo "$home/sound.fifo"
    cat >"$home/.asoundrc" <<'ALSA'
pcm.!default {
  type file
  slave.pcm "null"
  file "/mnt/home/sound.fifo"
  format "raw"
}
ALSA
    python3 -c '
import sys
source, keep, started = sys.stdin.buffer, 2000000, False
while block := source.read(65536):
    if not started:
        first = next((i for i in range(0, len(block) - 1, 2) if block[i] or block[i + 1]), None)
        if first is None:
            continue
        block, started = block[first:], True
    sys.stdout.buffer.write(block[:keep])
    keep = max(0, keep - len(block))
' <"$home/sound.fifo" >"$work/sound.raw" &
    reader=$!
    play_for 3
    ! grep -q "no audio output" "$work/stderr" || fail "$(cat "$work/stderr")"
    grep -q "/libasound\.so\.2" "/proc/$pid/maps" || fail "libasound.so.2 is not loaded"
    escape_ends_it
    wait "$reader"
    reader=
    # 16-bit samples: most of the first seconds of the music are not zero.
    read -r sounding samples < <(od -An -v -td2 -w2 "$work/sound.raw" |
      awk '$1 != 0 { n++ } END { print n + 0, NR }')
    echo "$samples samples through ALSA, $sounding of them not zero"
    [ "$samples" -eq 1000000 ] || fail "only $samples samples came through ALSA"
    [ "$sounding" -gt $((samples / 2)) ] || fail "the sound is mostly silence"
    ;;
  version)
    # What --version prints is what README.txt says.
    start_demo -- --version
    wait_exit 30 || fail "did not stop"
    [ "$status" -eq 0 ] || fail "status $status: $(cat "$work/stderr")"
    version=$(sed -n 's/^afterglow \([0-9][0-9.]*\)$/\1/p' "$work/stdout")
    [ -n "$version" ] || fail "--version printed '$(cat "$work/stdout")'"
    grep -qx "Version $version" "$work/app/afterglow/README.txt" ||
      fail "README.txt does not say version $version"
    echo "afterglow $version"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
no_mounts_left
exit 0

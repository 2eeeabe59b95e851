#!/usr/bin/env bash
# The Windows zip under Wine (64-bit): usage windows_e2e.sh CASE ZIP WINE_PREFIX
# Cases: prefix (a fresh, quiet Wine prefix; run first), letterbox, escape,
# missing_picture, no_framebuffers, stop (ends the prefix's Wine processes).
# Every run unzips the zip into a fresh folder and starts it from another one.
set -uo pipefail
case_name=$1
zip=$(realpath -m "$2")
export WINEPREFIX=$(realpath -m "$3")
export WINEARCH=win64
# Quiet: no debug output, no Mono or Gecko install dialogs, no sound drivers
# (there is no sound card, and ALSA would fill standard error). The message box
# trace is how a test reads what a message box says.
export WINEDEBUG=-all,trace+msgbox
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv="
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  # A program started through cmd is not wine's child: end it by its folder.
  pkill -f "${work##*/}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/process_waits.sh"

[ -n "${DISPLAY:-}" ] || fail "no X display (scripts/run-tests.sh starts one)"

unpack() {
  [ -f "$zip" ] || fail "$zip is missing (make windows builds it)"
  mkdir -p "$work/app" "$work/elsewhere"
  (cd "$work/app" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
}

# Starts the unpacked demo from another folder, in the background.
start_demo() {
  (cd "$work/elsewhere" && exec wine "$work/app/afterglow.exe" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}

# The same through cmd, which prints the whole exit code (the Unix status of
# wine holds only its low byte) as the last line of $work/stdout.
start_demo_in_cmd() {
  local exe
  exe=$(winepath -w "$work/app/afterglow.exe")
  (cd "$work/elsewhere" &&
    exec wine cmd /c "start /wait \"\" \"$exe\" & echo %errorlevel%" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
}

windows_exit_code() {
  tr -d '\r' <"$work/stdout" | grep -E '^-?[0-9]+$' | tail -n 1
}

# Unpacks and starts the demo, and lets it play $1 seconds in its window.
play_for() {
  unpack
  start_demo
  wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
  sleep "$1"
  kill -0 "$pid" 2>/dev/null || fail "exited early: $(cat "$work/stderr")"
}

press() {
  local window
  window=$(xdotool search --name '^afterglow$' | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
  xdotool key "$1"
}

# One row of the screen as "r g b" lines, one per pixel.
screen_row() {
  ffmpeg -loglevel error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" -y || fail "no screenshot"
  od -An -v -tu1 -w3 -j $(($1 * 1280 * 3)) -N $((1280 * 3)) "$work/screen.rgb"
}

# Counts the non-black pixels of columns [from, to) in a screen_row listing.
lit_between() {
  awk -v from="$1" -v to="$2" 'NR > from && NR <= to && $1 + $2 + $3 > 0 { n++ } END { print n + 0 }'
}

# Waits for a message box naming $1 to be up for a second.
wait_for_message_box() {
  local deadline=$((SECONDS + 30))
  until grep -q "msgbox.*$1" "$work/stderr" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ] ||
      fail "no message box naming '$1': $(cat "$work/stderr")"
    sleep 0.1
  done
  wait_for_window || fail "the message box has no window titled afterglow"
  sleep 1
}

# A failure shown in a message box: it names $1, stays until a key is pressed,
# and the program then exits with status $2.
expect_message_box() {
  wait_for_message_box "$1"
  kill -0 "$pid" 2>/dev/null || fail "exited without waiting for the message box to be dismissed"
  # Windows text mode ends lines with CR LF.
  tr -d '\r' <"$work/stderr" | grep -qx "afterglow: .*$1.*\|$1" || fail "no failure line on standard error"
  press Return
  wait_exit 10 || fail "still running after the message box was dismissed"
  [ "$status" -eq "$2" ] || fail "status $status, expected $2"
}

# The same failure started again through cmd: once its message box is
# dismissed, the whole exit code Windows reports is $2.
expect_windows_exit_code() {
  start_demo_in_cmd
  wait_for_message_box "$1"
  press Return
  wait_exit 10 || fail "still running after the message box was dismissed"
  local code
  code=$(windows_exit_code)
  [ "$code" = "$2" ] || fail "Windows exit code '$code', expected $2"
}

case "$case_name" in
  prefix)
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
    [ -f "$WINEPREFIX/system.reg" ] || fail "wineboot did not create $WINEPREFIX"
    ;;
  letterbox)
    play_for 4
    # 640 x 480 in 1280 x 800 keeps 4:3: a box about 1067 wide (x 107 to 1173)
    # between black bars, from the top edge to the bottom edge.
    middle=$(screen_row 400)
    top=$(screen_row 3)
    left_bar=$(lit_between 0 100 <<<"$middle")
    right_bar=$(lit_between 1180 1280 <<<"$middle")
    picture=$(lit_between 110 1170 <<<"$middle")
    picture_top=$(lit_between 110 1170 <<<"$top")
    echo "lit pixels: left bar $left_bar, right bar $right_bar, picture row $picture, top row $picture_top"
    [ "$left_bar" -eq 0 ] || fail "the left bar is not black"
    [ "$right_bar" -eq 0 ] || fail "the right bar is not black"
    # A quarter of the row lit at least: not a black or half-drawn picture.
    [ "$picture" -gt 265 ] || fail "the picture is black or does not fill its box"
    [ "$picture_top" -gt 0 ] || fail "the picture does not reach the top edge"
    press Escape
    wait_exit 5 || fail "still running after Escape"
    ;;
  escape)
    play_for 2
    press Escape
    start=$(date +%s%N)
    wait_exit 5 || fail "still running 5 s after Escape"
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [ "$status" -eq 0 ] || fail "status $status after Escape"
    [ "$elapsed_ms" -lt 1000 ] || fail "took $elapsed_ms ms to end after Escape"
    echo "ended $elapsed_ms ms after Escape with status 0"
    ;;
  missing_picture)
    unpack
    rm "$work/app/data/pic07.png"
    start_demo
    expect_message_box "data/pic07.png" 1
    ;;
  no_framebuffers)
    # A driver without framebuffer objects or blit: Mesa told to offer GL 2.1
    # without them, so Windows' GL answers no for those entry points.
    unpack
    export MESA_GL_VERSION_OVERRIDE=2.1
    export MESA_EXTENSION_OVERRIDE="-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object -GL_EXT_framebuffer_blit"
    start_demo
    expect_message_box "Unable to create graphics" 255
    expect_windows_exit_code "Unable to create graphics" -1
    ;;
  stop)
    wineserver --kill 2>/dev/null
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
exit 0

#!/usr/bin/env bash
# The real afterglow in a real window: usage afterglow_e2e.sh CASE BIN_DIR
# Cases: other_folder_escape, quit_request, no_display, small_screen, missing_picture, letterbox,
# audio_lost, minimised, escape_and_close, start_in_window, bad_argument, full_run, controls.
set -uo pipefail
case_name=$1
bin_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/process_waits.sh"

need_display() {
  if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 130 160); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}

# A private X server whatever the display, on a number it picks itself: the
# case then needs the suite's display for nothing.
own_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 3>"$work/display" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "the private X server did not start"
  export DISPLAY=":$(cat "$work/display")"
}

# Starts afterglow (with any arguments) from $work, not its own folder, in the background.
start_demo() {
  (cd "$work" && exec "$@" 2>"$work/stderr") &
  pid=$!
}

press_escape() {
  local window
  window=$(xdotool search --name '^afterglow$' | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
  xdotool key Escape
}

# CPU time the demo has used, in clock ticks.
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$pid/stat"
}

# A checksum of the whole screen.
screen_sum() {
  ffmpeg -loglevel error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | md5sum
}

# Escape, then the demo must be gone with status 0 within a second.
escape_ends_it() {
  press_escape
  wait_exit 5 || fail "still running 5 s after Escape"
  [ "$status" -eq 0 ] || fail "status $status after Escape: $(cat "$work/stderr")"
}

# The colour of one pixel of the screen as "r g b".
pixel() {
  ffmpeg -loglevel error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" -y || return 1
  grabbed_pixel "$1" "$2"
}

# The same from the screen the last pixel call grabbed.
grabbed_pixel() {
  od -An -tu1 -j $((($2 * 1280 + $1) * 3)) -N3 "$work/screen.rgb" | xargs
}

case "$case_name" in
  other_folder_escape)
    need_display
    start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "exited early: $(cat "$work/stderr")"
    press_escape
    start=$(date +%s%N)
    wait_exit 5 || fail "still running 5 s after Escape"
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    [ "$status" -eq 0 ] || fail "status $status after Escape"
    [ "$elapsed_ms" -lt 1000 ] || fail "took $elapsed_ms ms to end after Escape"
    echo "ended $elapsed_ms ms after Escape with status 0"
    ;;
  quit_request)
    # SDL turns SIGTERM into a quit request, as a window manager's close does.
    need_display
    start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    kill -TERM "$pid"
    wait_exit 5 || fail "still running 5 s after the quit request"
    [ "$status" -eq 0 ] || fail "status $status after the quit request"
    ;;
  no_display)
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin_dir/afterglow" 2>"$work/stderr")
    status=$?
    [ "$status" -eq 255 ] || fail "status $status, expected 255"
    grep -qx "Unable to create graphics" "$work/stderr" || fail "message missing: $(cat "$work/stderr")"
    ;;
  small_screen)
    # A display smaller than the picture has no mode for it.
    for n in $(seq 161 190); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
    Xvfb ":$n" -screen 0 320x240x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    (cd "$work" && DISPLAY=":$n" "$bin_dir/afterglow" 2>"$work/stderr")
    status=$?
    [ "$status" -eq 255 ] || fail "status $status, expected 255"
    grep -qx "Graphics mode does not exist" "$work/stderr" || fail "message missing: $(cat "$work/stderr")"
    ;;
  missing_picture)
    mkdir "$work/copy"
    cp "$bin_dir/afterglow" "$work/copy/"
    cp -r "$bin_dir/data" "$work/copy/"
    rm "$work/copy/data/pic07.png"
    need_display
    start_demo "$work/copy/afterglow"
    wait_exit 20 || fail "did not stop"
    [ "$status" -eq 1 ] || fail "status $status, expected 1"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "expected one line, got: $(cat "$work/stderr")"
    grep -q "data/pic07.png" "$work/stderr" || fail "the file is not named: $(cat "$work/stderr")"
    cat "$work/stderr"
    ;;
  letterbox)
    need_display
    start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared"
    sleep 2
    # 640 x 480 scaled into 1280 x 800 keeps 4:3: about 1067 wide, bars left and right.
    # On a busy machine the full-screen picture may come later: up to 10 s more.
    deadline=$((SECONDS + 10))
    while :; do
      pixel 0 0 >/dev/null || fail "no screenshot"
      problem=
      [ "$(grabbed_pixel 40 400)" = "0 0 0" ] || problem="left bar is not black: $(grabbed_pixel 40 400)"
      [ "$(grabbed_pixel 1240 400)" = "0 0 0" ] || problem="right bar is not black"
      [ "$(grabbed_pixel 640 20)" != "0 0 0" ] || problem="the picture does not reach the top edge"
      [ "$(grabbed_pixel 200 400)" != "0 0 0" ] || problem="the picture does not fill its box"
      [ -z "$problem" ] || [ $SECONDS -ge $deadline ] && break
      sleep 0.5
    done
    [ -z "$problem" ] || fail "$problem"
    if [ -n "${AFTERGLOW_SCREENSHOT:-}" ]; then
      ffmpeg -loglevel error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -y "$AFTERGLOW_SCREENSHOT"
    fi
    press_escape
    wait_exit 5 || fail "still running after Escape"
    ;;
  audio_lost)
    # SDL's file driver on a full disk: the device opens, then its first write
    # fails and SDL drops it, as when headphones are pulled out.
    need_display
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "exited when the audio device went: $(cat "$work/stderr")"
    before=$(screen_sum)
    sleep 1
    [ "$(screen_sum)" != "$before" ] || fail "the picture stopped when the audio device went"
    escape_ends_it
    ;;
  minimised)
    # Frames go on being drawn while the window is minimised and unfocused.
    need_display
    start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    sleep 1
    window=$(xdotool search --name '^afterglow$' | head -n 1)
    xdotool windowminimize --sync "$window" >/dev/null 2>&1 || xdotool windowminimize "$window"
    ticks=$(cpu_ticks)
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "exited when minimised: $(cat "$work/stderr")"
    used=$(($(cpu_ticks) - ticks))
    [ "$used" -gt 20 ] || fail "only $used ticks of CPU in 2 s while minimised: the demo stopped"
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    sleep 0.5
    before=$(screen_sum)
    sleep 0.5
    [ "$(screen_sum)" != "$before" ] || fail "the picture does not move after restoring the window"
    escape_ends_it
    ;;
  escape_and_close)
    # A second Escape and close requests right behind the first still end with 0,
    # however far the ending has gone when they come: they keep coming until it has.
    need_display
    start_demo "$bin_dir/afterglow"
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    sleep 1
    press_escape
    xdotool key Escape
    deadline=$((SECONDS + 5))
    while kill -TERM "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.001; done
    wait_exit 1 || fail "still running 5 s after Escape"
    [ "$status" -eq 0 ] || fail "status $status: $(cat "$work/stderr")"
    ;;
  start_in_window)
    # 150 s in, the last 9 s play in a window and the demo ends by itself.
    need_display
    start_demo "$bin_dir/afterglow" --start 150 --window
    wait_for_window || fail "no window appeared: $(cat "$work/stderr")"
    window=$(xdotool search --name '^afterglow$' | head -n 1)
    geometry=$(xdotool getwindowgeometry "$window" | grep Geometry | awk '{print $2}')
    [ "$geometry" = "640x480" ] || fail "window is $geometry, expected 640x480"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The window stays black while the first 150 s run through unseen.
    for _ in $(seq 60); do
      [ "$(pixel $((X + 320)) $((Y + 240)))" != "0 0 0" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    shown=$SECONDS
    [ "$(pixel $((X + 320)) $((Y + 240)))" != "0 0 0" ] || fail "the window shows nothing"
    wait_exit 30 || fail "still running 30 s after the picture appeared"
    [ "$status" -eq 0 ] || fail "status $status: $(cat "$work/stderr")"
    played=$((SECONDS - shown))
    # About 9 s; a restart from 0 would take 159 s, a jump to the end none.
    [ $played -ge 5 ] && [ $played -le 30 ] || fail "played $played s from 150 s, expected about 9"
    echo "played the last $played s in a window and ended with status 0"
    ;;
  controls)
    # Pause holds the picture, resume moves it, a digit jumps to the exact frame
    # the renderer draws for that time, a step moves one frame, the bar comes
    # with the mouse and never reaches the frames the effects capture.
    need_display
    start_demo "$bin_dir/afterglow" --window
    wait_for_window || fail "no window appeared"
    window=$(xdotool search --name '^afterglow$' | head -n 1)
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" >/dev/null 2>&1
    # Where the window's inside is on the screen (a window manager's frame aside).
    X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    grab() {  # the window's 640 x 480 picture into $1, raw RGB rows top-down
      ffmpeg -loglevel error -f x11grab -draw_mouse 0 -video_size 640x480 -i "$DISPLAY+$X,$Y" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 -y "$1"
    }
    "$bin_dir/afterglow-render" --frames "$work/stills" --at 79.5,79.516,5 >/dev/null ||
      fail "the renderer wrote no stills"
    "$bin_dir/afterglow-render" --frames "$work/dimmed" --at 79.5 --dim-flashes >/dev/null ||
      fail "the renderer wrote no dimmed still"
    for still in t0079.500 t0079.516 t0005.000; do
      ffmpeg -loglevel error -i "$work/stills/$still.png" -f rawvideo -pix_fmt rgb24 -y "$work/$still.rgb"
    done
    ffmpeg -loglevel error -i "$work/dimmed/t0079.500.png" -f rawvideo -pix_fmt rgb24 -y "$work/dimmed.rgb"
    # Above the bar (its top is 45 pixels from the bottom at this size) the
    # window shows the virtual screen pixel for pixel.
    same_above_bar() {
      python3 - "$1" "$2" <<'PY'
import sys
a, b = (open(p, 'rb').read()[: 640 * 3 * 430] for p in sys.argv[1:3])
bad = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
print(bad)
sys.exit(0 if bad == 0 else 1)
PY
    }
    sleep 2
    xdotool key space
    sleep 0.5
    grab "$work/p1"; sleep 0.7; grab "$work/p2"
    cmp -s "$work/p1" "$work/p2" || fail "the paused picture moved"
    xdotool key space
    sleep 0.3
    grab "$work/m1"; sleep 0.5; grab "$work/m2"
    cmp -s "$work/m1" "$work/m2" && fail "the picture stood still after resuming"
    xdotool key space
    # The bar: a mouse movement over the picture shows it over the bottom rows.
    xdotool mousemove --window "$window" 100 100; sleep 0.1
    xdotool mousemove --window "$window" 320 240; sleep 0.5
    xdotool key 5
    sleep 2
    grab "$work/jump"
    bad=$(same_above_bar "$work/jump" "$work/t0079.500.rgb") ||
      fail "the jump to 79.5 s differs from the renderer's frame in $bad pixels"
    cmp -s <(head -c $((640 * 3 * 480)) "$work/jump" | tail -c $((640 * 3 * 40))) \
      <(tail -c $((640 * 3 * 40)) "$work/t0079.500.rgb") && fail "no bar over the paused picture"
    xdotool key period
    sleep 1
    grab "$work/step"
    bad=$(same_above_bar "$work/step" "$work/t0079.516.rgb") ||
      fail "the step after the jump differs from the renderer's frame in $bad pixels"
    # F to full screen and back: the window is the screen's size, then its own again.
    xdotool key f; sleep 1
    full=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    [ "$full" = 1280 ] || fail "F did not fill the 1280-pixel screen (width $full)"
    xdotool key f; sleep 1
    X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    bad=$(same_above_bar "$(grab "$work/back" && echo "$work/back")" "$work/t0079.516.rgb") ||
      fail "back in the window, the paused frame differs in $bad pixels"
    # Onto a whole second in the opening, whose clear colour is not black:
    # the replay begins from a checkpoint and must still begin with the clear.
    xdotool key Home; sleep 1; xdotool key Right
    sleep 2
    grab "$work/whole"
    bad=$(same_above_bar "$work/whole" "$work/t0005.000.rgb") ||
      fail "Home then Right (5.0 s) differs from the renderer's frame in $bad pixels"
    # D, then 5 (79.5 s, in a flashing stretch): the renderer's dimmed frame,
    # and "dimmed" on its own ground above the bar's readout (rows 414 to 435).
    xdotool key d; sleep 0.5; xdotool key 5
    sleep 2
    grab "$work/dim"
    python3 - "$work/dim" "$work/dimmed.rgb" "$work/t0079.500.rgb" <<'PY' || fail "D then 5 did not show the dimmed frame"
import sys
shown, dimmed, plain = (open(p, 'rb').read() for p in sys.argv[1:4])
def differing(a, b, rows, cols):
    return sum(1 for y in rows for x in cols if a[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3] !=
               b[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3])
picture = range(0, 410), range(640)
readout = range(416, 434), range(408, 482)
faults = []
if differing(shown, dimmed, *picture):
    faults.append('%d pixels unlike the dimmed frame' % differing(shown, dimmed, *picture))
if not differing(shown, plain, *picture):
    faults.append('the plain frame')
if differing(shown, dimmed, *readout) < 50:
    faults.append('no "dimmed" over the picture')
print('; '.join(faults) or 'the dimmed frame, and "dimmed" shown')
sys.exit(1 if faults else 0)
PY
    xdotool key space
    sleep 0.5
    grab "$work/r1"; sleep 0.5; grab "$work/r2"
    cmp -s "$work/r1" "$work/r2" && fail "the picture stood still after resuming"
    escape_ends_it
    ;;
  bad_argument)
    need_display
    for args in "--start" "--start 12x" "--start 400" "--fullscreen"; do
      # shellcheck disable=SC2086
      (cd "$work" && "$bin_dir/afterglow" $args 2>"$work/stderr")
      status=$?
      [ "$status" -eq 2 ] || fail "'$args': status $status, expected 2"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "'$args': expected one line: $(cat "$work/stderr")"
    done
    xdotool search --name '^afterglow$' >/dev/null 2>&1 && fail "a window opened"
    "$bin_dir/afterglow" --help | grep -q -- "--start S" || fail "--help does not list --start"
    "$bin_dir/afterglow" --version | grep -qxE "afterglow [0-9]+\.[0-9]+\.[0-9]+" ||
      fail "--version printed '$("$bin_dir/afterglow" --version)'"
    ;;
  full_run)
    # On its own display, so the other window cases need not wait its 159 s.
    own_display
    start_demo "$bin_dir/afterglow"
    wait_exit 200 || fail "still running after 200 s"
    [ "$status" -eq 0 ] || fail "status $status: $(cat "$work/stderr")"
    [ $SECONDS -ge 150 ] || fail "ended after only $SECONDS s"
    echo "ended by itself after $SECONDS s with status 0"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
exit 0

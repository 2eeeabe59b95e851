#!/usr/bin/env python3
"""The web build in a browser (AFTERGLOW_ENGINE: chromium, the default,
firefox or webkit): usage web_e2e.py CASE DIST_DIR
Cases: plays (start, picture, Escape, the end screen over a white frame, play
again, a clean console), missing_picture (data/pic07.png left out), no_webgl2
(WebGL switched off), pacing (the page's frames per second on displays of 60
to 240 Hz, fed animation-frame timestamps), music, music_after_seek and
music_across_pause and music_dimmed (what reaches the audio destination is the
music, sample for sample, from the start, from ?start=10, across a second's
pause, or from ?start=20&dim-flashes),
lost_context (a WebGL context lost while playing: one failure line, the music
stops; once restored, "play again" loads the page again), controls (the
viewer's keys: pause holds the picture, jumps and steps land on the native
renderer's frames, the bar shows where, over the picture; full screen;
Escape), no_sound (no sound device: said, and the run goes on), bar (loading
progress, ?loop, the bar on a mouse movement, taps, seeking on the bar by
click and by drag), dim_flashes (the start screen's switch, D, the dimmed
picture on the canvas), axe (axe-core's WCAG 2 A, AA and best-practice rules
at the start screen, playing, paused and the end screen), assistive (the
bar's slider and pause button in the accessibility tree, out of sight too,
worked from the keyboard), frame_rate_once (the program's pacing rule not
asked frame by frame), streams (the wasm fetched before afterglow.js and
compiled as it arrives; served under another type, compiled once in),
wake_lock_fullscreen (as a phone: the start screen for a finger, the bar's
controls a finger's size; the wake lock held while playing, let go when
paused, hidden and at the end; double tap, the bar's button and double click
to full screen and back; a click pauses, a double click does not),
background (hidden behind another tab: paused at once, the sound standing
still, the music sample for sample on the resume; frozen or its sound context
suspended: in step with the picture once resumed), bad_address (each bad
?start: the page's words and "play from the start", which plays from 0),
media_session (the browser's media controls: metadata and artwork; pause
and play freeze and resume the music sample for sample, the other actions
land where their keys do), share_link (the bar's link holds the shown
frame's time, and opens on that frame), key_list (? shows the keys over the
run, which goes on as it was; a key or a click closes it), offline (no
installability errors; a second visit with no network plays, the music
sample for sample), new_build (a rebuild with a changed file taken whole).
Each case serves its own copy of DIST_DIR on 127.0.0.1. Screenshots are written
to the current folder as web-*.png.
"""

import os
import sys
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# One module an area, beside the shared web_driver.
from web_a11y import assistive, axe_case, frame_rate_once  # noqa: E402
from web_address import bad_address  # noqa: E402
from web_background import background  # noqa: E402
from web_controls import bar, controls  # noqa: E402
from web_dim_flashes import dim_flashes  # noqa: E402
from web_driver import Failure  # noqa: E402
from web_failures import FAILURES, fails, lost_context  # noqa: E402
from web_loading import streams  # noqa: E402
from web_offline import new_build, offline  # noqa: E402
from web_pacing import pacing  # noqa: E402
from web_phone import wake_lock_fullscreen  # noqa: E402
from web_player import key_list, media_session, share_link  # noqa: E402
from web_playing import no_sound, plays  # noqa: E402
from web_sound import MUSIC, music  # noqa: E402

CASES = {
    'plays': plays,
    'no_sound': no_sound,
    **{name: lambda dist, kind=kind: fails(dist, **kind) for name, kind in FAILURES.items()},
    'pacing': pacing,
    **{name: lambda dist, row=row: music(dist, *row) for name, row in MUSIC.items()},
    'lost_context': lost_context,
    'controls': controls,
    'bar': bar,
    'dim_flashes': dim_flashes,
    'axe': axe_case,
    'assistive': assistive,
    'frame_rate_once': frame_rate_once,
    'streams': streams,
    'background': background,
    'wake_lock_fullscreen': wake_lock_fullscreen,
    'bad_address': bad_address,
    'media_session': media_session,
    'share_link': share_link,
    'key_list': key_list,
    'offline': offline,
    'new_build': new_build,
}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    case, dist = sys.argv[1], os.path.abspath(sys.argv[2])
    started = time.monotonic()
    try:
        CASES[case](dist)
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    print('PASS: %s in %.1f s' % (case, time.monotonic() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())

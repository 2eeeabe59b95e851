#!/usr/bin/env python3
"""The web build in headless Chromium: usage web_e2e.py CASE DIST_DIR
Cases: plays (start, picture, Escape, play again, a clean console),
missing_picture (data/pic07.png left out), no_webgl2 (WebGL switched off).
Each case serves its own copy of DIST_DIR on 127.0.0.1. Screenshots are written
to the current folder as web-*.png.
"""

import contextlib
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_driver  # noqa: E402
from web_driver import Failure  # noqa: E402

LIT = 40      # a pixel with a channel above this is lit
DARK = 8      # a bar pixel with every channel at or below this is black
EDGE = 4      # pixels either side of the box's edge, where scaling blends, not judged
LIT_SHARE = 0.25


@contextlib.contextmanager
def served_copy(dist, leave_out=None):
    if not os.path.isfile(os.path.join(dist, 'index.html')):
        raise Failure('%s/index.html is missing (make web builds it)' % dist)
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work:
        copy = os.path.join(work, 'afterglow-web')
        shutil.copytree(dist, copy)
        if leave_out:
            os.remove(os.path.join(copy, leave_out))
        with web_driver.served(copy) as url:
            yield url


def picture_box(width, height):
    """The centred 4:3 box the program letterboxes its picture into."""
    if width * 3 >= height * 4:
        box = height * 4 // 3
        return (width - box) // 2, 0, (width - box) // 2 + box, height
    box = width * 3 // 4
    return 0, (height - box) // 2, width, (height - box) // 2 + box


def measure(png):
    """(share of lit pixels inside the picture box, lit pixels outside it),
    over every other pixel of every other row."""
    width, height, rgb = web_driver.decode_png(png)
    x0, y0, x1, y1 = picture_box(width, height)
    inside = lit_inside = lit_outside = 0
    for y in range(0, height, 2):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        for x in range(0, width, 2):
            brightest = max(row[3 * x:3 * x + 3])
            if x0 + EDGE <= x < x1 - EDGE and y0 + EDGE <= y < y1 - EDGE:
                inside += 1
                lit_inside += brightest > LIT
            elif not (x0 - EDGE <= x < x1 + EDGE and y0 - EDGE <= y < y1 + EDGE):
                lit_outside += brightest > DARK
    return lit_inside / inside, lit_outside


def wait_picture(session, seconds, shot):
    """Polls screenshots until the box shows a picture between black bars;
    keeps the last one in shot."""
    deadline = time.monotonic() + seconds
    while True:
        png = session.screenshot()
        share, lit_bars = measure(png)
        if (share >= LIT_SHARE and lit_bars == 0) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    with open(shot, 'wb') as out:
        out.write(png)
    print('screenshot %s: %.0f%% of the picture box lit, %d lit pixels in the bars'
          % (shot, 100 * share, lit_bars))
    if share < LIT_SHARE or lit_bars:
        raise Failure('within %g s of playing, expected at least %.0f%% of the 4:3 box lit'
                      ' and black bars beside it; saw %.0f%% lit and %d lit pixels in the'
                      ' bars (see %s)' % (seconds, 100 * LIT_SHARE, 100 * share, lit_bars, shot))


def plays(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        web_driver.load_and_start(session, url)
        time.sleep(3)   # a few seconds into the timeline
        wait_picture(session, 20, os.path.abspath('web-plays.png'))
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 5)
        if not session.displayed('#again'):
            raise Failure('state "ended" but the "play again" button is not shown')
        session.click('#again')
        session.wait_state('playing', 20)
        wait_picture(session, 20, os.path.abspath('web-plays-again.png'))
        entries = session.console()
        severe = [entry['message'] for entry in entries if entry['level'] == 'SEVERE']
        if severe:
            raise Failure('expected no SEVERE console entry, saw %d: %s'
                          % (len(severe), severe[0]))
        session.print_console()


# Failures the page must name in one status line and in the console.
FAILURES = {
    'missing_picture': {'leave_out': 'data/pic07.png', 'flags': (), 'names': 'data/pic07.png'},
    'no_webgl2': {'leave_out': None, 'flags': ('--disable-webgl',), 'names': 'WebGL2'},
}


def fails(dist, leave_out, flags, names):
    with served_copy(dist, leave_out) as url, web_driver.browser(flags) as session:
        session.open(url)
        line = session.wait_state('failed', 120)
        print('status: %s' % line)
        if not line.startswith('afterglow: ') or names not in line or '\n' in line:
            raise Failure('expected one status line "afterglow: ..." naming %s, saw "%s"'
                          % (names, line))
        if session.displayed('#start'):
            raise Failure('the start button is shown beside the failure')
        errors = [entry['message'] for entry in session.console() if entry['level'] == 'SEVERE']
        if not any(line in message for message in errors):
            raise Failure('expected "%s" as a console error; the console errors are %s'
                          % (line, errors))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ['plays', *FAILURES]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    case, dist = sys.argv[1], os.path.abspath(sys.argv[2])
    started = time.monotonic()
    try:
        if case == 'plays':
            plays(dist)
        else:
            fails(dist, **FAILURES[case])
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    print('PASS: %s in %.1f s' % (case, time.monotonic() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())

"""Playing: the page starts, shows a lit 4:3 picture between black bars, ends
on Escape and plays again, with a clean console."""

import os
import time

import web_driver
from web_driver import Failure, served_copy, transport_view, wait_for

LIT = 40      # a pixel with a channel above this is lit
DARK = 8      # a bar pixel with every channel at or below this is black
EDGE = 4      # pixels either side of the box's edge, where scaling blends, not judged
LIT_SHARE = 0.25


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
        # Ended while paused: the run played again must not inherit the pause.
        session.press(' ')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 5)
        if not session.displayed('#again'):
            raise Failure('state "ended" but the "play again" button is not shown')
        session.click('#again')
        session.wait_state('playing', 20)
        wait_picture(session, 20, os.path.abspath('web-plays-again.png'))
        view = wait_for('the run played again to move', 20, lambda: (lambda v: (
            not v['paused'] and 1000 < v['positionMs'] < 30000 and v))(transport_view(session)))
        print('played again after a paused end: %.1f s in' % (view['positionMs'] / 1000))
        entries = session.console()
        severe = [entry['message'] for entry in entries if entry['level'] == 'SEVERE']
        if severe:
            raise Failure('expected no SEVERE console entry, saw %d: %s'
                          % (len(severe), severe[0]))
        session.print_console()

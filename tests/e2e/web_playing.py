"""Playing: the page starts, shows a lit 4:3 picture between black bars, ends
on Escape on a screen that reads over any last frame, and plays again, with a
clean console; with no sound device, it says so and plays on."""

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


# Paints the canvas's drawing buffer one colour, as a browser may leave it
# blank between frames; the GL state the program set is put back.
PAINT = """
const gl = document.getElementById('canvas').getContext('webgl2');
const draw = gl.getParameter(gl.DRAW_FRAMEBUFFER_BINDING);
const clear = gl.getParameter(gl.COLOR_CLEAR_VALUE);
const scissor = gl.isEnabled(gl.SCISSOR_TEST);
const mask = gl.getParameter(gl.COLOR_WRITEMASK);
gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
gl.disable(gl.SCISSOR_TEST);
gl.colorMask(true, true, true, true);
gl.clearColor(arguments[0], arguments[1], arguments[2], 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, draw);
gl.clearColor(clear[0], clear[1], clear[2], clear[3]);
if (scissor) gl.enable(gl.SCISSOR_TEST);
gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
"""
# The end screen's text, light grey, must stand out from what is behind it by
# WCAG's 4.5:1 for text.
END_CONTRAST = 4.5


def paint_canvas(session, rgb):
    session.script(PAINT, *rgb)


def luminance(rgb):
    """WCAG's relative luminance of an sRGB colour of 0-255 channels."""
    linear = [c / 12.92 if c <= 10.31 else ((c / 255 + 0.055) / 1.055) ** 2.4 * 255
              for c in rgb]
    return (0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]) / 255


def bright_share(rgb, width, box, above):
    x0, y0, x1, y1 = box
    pixels = [rgb[3 * (y * width + x):3 * (y * width + x) + 3]
              for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    return sum(1 for pixel in pixels if min(pixel) > above) / len(pixels), pixels


def check_end_readable(session):
    """Over a white last frame, the ground of the end screen's text (the text
    hidden) is dark enough for the text to read."""
    paint_canvas(session, (1, 1, 1))
    box, text = session.script(
        'const end = document.getElementById("end"), box = end.getBoundingClientRect();'
        ' return [[box.left, box.top, box.right, box.bottom].map(Math.round),'
        ' getComputedStyle(end.querySelector("p")).color]')
    session.script('document.getElementById("overlay").style.visibility = "hidden"')
    time.sleep(0.3)
    width, _, behind = web_driver.decode_png(session.screenshot())
    session.script('document.getElementById("overlay").style.visibility = "";'
                   ' document.getElementById("end").style.visibility = "hidden"')
    time.sleep(0.3)
    _, _, ground = web_driver.decode_png(session.screenshot())
    session.script('document.getElementById("end").style.visibility = ""')
    white, _ = bright_share(behind, width, box, 240)
    if white < 0.9:
        raise Failure('the canvas painted white shows white on %.0f%% of the end text\'s box'
                      % (100 * white))
    _, pixels = bright_share(ground, width, box, 255)
    text_luminance = luminance([int(c) for c in text[text.index('(') + 1:-1].split(',')[:3]])
    brightest = max(luminance(pixel) for pixel in pixels)
    contrast = (text_luminance + 0.05) / (brightest + 0.05)
    print('the end screen over a white frame: its text (%s) stands out %.1f:1 from the ground'
          % (text, contrast))
    if contrast < END_CONTRAST:
        raise Failure('over a white last frame the end screen\'s text stands out only %.1f:1'
                      ' from what is behind it, expected %g:1' % (contrast, END_CONTRAST))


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
        check_end_readable(session)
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


def no_sound(dist):
    """With no sound device at all the page says so, as it does whenever there
    is no sound, and plays on."""
    with served_copy(dist) as url, web_driver.browser(sound=False) as session:
        web_driver.load_and_start(session, url)
        warning = wait_for('"no audio output" in the console', 5, lambda: next(
            (entry['message'] for entry in session.console()
             if 'no audio output' in entry['message']), None))
        print('console: %s' % warning)
        first = transport_view(session)['positionMs']
        view = wait_for('the run to go on', 20, lambda: (lambda v: (
            v['positionMs'] > first + 1000 and v))(transport_view(session)))
        if session.page_state()[0] != 'playing':
            raise Failure('without sound the run stopped: %s' % (session.page_state(),))
        wait_picture(session, 20, os.path.abspath('web-no-sound.png'))
        print('played on without sound: %.1f s in' % (view['positionMs'] / 1000))

"""Controls and bar: the viewer's keys (pause holds the picture, jumps and steps
land on the native renderer's frames, the bar shows where, over the picture;
full screen; Escape), and the bar itself (loading progress, ?loop, the bar on a
mouse movement, taps, seeking on the bar by click and by drag)."""

import math
import os
import re
import tempfile
import time

import web_driver
from web_driver import Failure, served_copy, transport_view, wait_for
from web_playing import paint_canvas
from web_native_frames import (CONTROL_FPS, frame_ms, ms_frame, native_scene_starts,
                               native_still, scene_of)

# The viewer's controls. The page's seeks run at the frame rate it measured
# while waiting for its click: here it measures a display of exactly 60 Hz on
# fired animation frames, then runs on the browser's own, so a jump lands on
# the frame the native renderer draws at 60 frames/s. afterglowHoldFrames(true)
# stops the page's frames (nothing runs) until afterglowHoldFrames(false).
FIRED_THEN_OWN_FRAMES = r"""
(() => {
  const own = window.requestAnimationFrame.bind(window);
  const waiting = [];
  let fired = true;
  window.requestAnimationFrame = (callback) => fired ? waiting.push(callback) : own(callback);
  window.afterglowRefresh = (timestamp) => {
    const due = waiting.splice(0);
    for (const callback of due) callback(timestamp);
    return due.length;
  };
  window.afterglowHoldFrames = (hold) => {
    fired = hold;
    if (!hold) for (const callback of waiting.splice(0)) own(callback);
  };
})();
"""
# SwiftShader in Chromium and the native renderer's GL rasterise lines and
# edges a little differently: the same frame differs by ~3 of 255 on average,
# a frame either side of it by ~30 (measured at 79.5 s).
SAME_FRAME_MEAN = 8
NEIGHBOUR_MARGIN = 3
BAR_SECONDS = 2


def start_at_60hz(session, url, again=False, held=False):
    """Opens url with a display of 60 Hz measured, and starts it; again: in
    a session that has done so before; held: the run's frames wait to be
    fired one at a time (afterglowRefresh)."""
    if not again:
        session.preload(FIRED_THEN_OWN_FRAMES)
    session.open(url)
    t = 0.0
    deadline = time.monotonic() + 120
    while True:
        state, line = session.page_state()
        if state == 'ready':
            break
        if state == 'failed' or time.monotonic() > deadline:
            raise Failure('never ready: state "%s", status "%s"' % (state, line))
        if session.script('return afterglowRefresh(arguments[0])', t):
            t += 1000.0 / CONTROL_FPS
        else:
            time.sleep(0.02)
    if not held:
        session.script('afterglowHoldFrames(false)')
    num, den = session.script('return Module.afterglowPage.frameRate()')
    if num != CONTROL_FPS * den:
        raise Failure('the page measured %d/%d frames/s on a %d Hz display' % (num, den, CONTROL_FPS))
    session.click('#start')
    session.wait_state('playing', 120)
    if not held:
        wait_for('the first transport view', 20, lambda: transport_view(session)['lengthMs'] > 0)
    return t



def check_bar(session, shown, when):
    """The bar and the mouse pointer over the picture are shown, or neither."""
    bar, cursor = session.script('return [document.body.classList.contains("bar-shown"),'
                                 ' getComputedStyle(document.getElementById("canvas")).cursor]')
    if bar != session.displayed('#transport'):
        raise Failure('%s: the bar is %s but %s' % (when, 'in sight' if bar else 'out of sight',
                                                   'not shown' if bar else 'shown'))
    if bar != shown or (cursor != 'none') != shown:
        raise Failure('%s: expected the bar and the pointer %s, saw the bar %s and the pointer'
                      ' "%s"' % (when, 'shown' if shown else 'hidden',
                                 'shown' if bar else 'hidden', cursor))


def wait_bar_hidden(session, when):
    """The bar goes BAR_SECONDS after the viewer's last key or mouse movement
    (by the page's clock: a long frame delays what the test sees), not sooner."""
    wait_for('the bar hidden %g s after %s' % (BAR_SECONDS, when), BAR_SECONDS + 5,
             lambda: not session.displayed('#transport'))
    inputs, bar = session.script('return [afterglowInput, afterglowBar]')
    hidden = [t for is_hidden, t in bar if is_hidden]
    after = (hidden[-1] - inputs[-1][-1]) / 1000
    print('the bar went %.2f s after %s' % (after, when))
    # The test's listeners run a moment after the page's; a frame may pass
    # before the bar goes.
    if not BAR_SECONDS - 0.1 <= after <= BAR_SECONDS + 0.5:
        raise Failure('the bar went %.2f s after %s, expected %g s' % (after, when, BAR_SECONDS))
    check_bar(session, False, '%g s after %s' % (BAR_SECONDS, when))



def minutes(ms):
    return '%d:%02d' % (ms // 60000, ms // 1000 % 60)



def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def shot(session, name):
    png = session.screenshot()
    with open(os.path.abspath('web-%s.png' % name), 'wb') as out:
        out.write(png)
    return web_driver.decode_png(png)


def bar_box(session):
    """The bar's box in page pixels: x0, y0, x1, y1."""
    left, top, right, bottom = session.script(
        'const box = document.getElementById("transport").getBoundingClientRect();'
        ' return [box.left, box.top, box.right, box.bottom]')
    # Whole pixels it touches: an engine may lay it out to fractions of one.
    return math.floor(left), math.floor(top), math.ceil(right), math.ceil(bottom)


def set_bar_visible(session, visible):
    session.script('document.getElementById("transport").style.visibility = arguments[0]',
                   '' if visible else 'hidden')
    time.sleep(0.3)


def pixels_changed(a, b, width, box):
    """Pixels that differ between two pictures, (inside box, outside it)."""
    x0, y0, x1, y1 = box
    inside = outside = 0
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3]:
            y, x = divmod(i // 3, width)
            if x0 <= x < x1 and y0 <= y < y1:
                inside += 1
            else:
                outside += 1
    return inside, outside


def check_native_picture(session, frame, folder, dimmed=False, after='the jump'):
    """The picture on the canvas (bar hidden) is the native renderer's frame
    (flashing dimmed or not), nearer to it than to the frames either side."""
    set_bar_visible(session, False)
    width, height, page = shot(session, 'jump')
    set_bar_visible(session, True)
    differences = {}
    for near in (frame - 1, frame, frame + 1):
        w, h, still = native_still(os.path.join(folder, 'dimmed' if dimmed else 'plain'), near,
                                   dimmed)
        if (w, h) != (width, height):
            raise Failure('the page is %dx%d, the native frame %dx%d' % (width, height, w, h))
        differences[near] = mean_difference(page, still)
    print('the picture differs from native frames %d, %d, %d by %.2f, %.2f, %.2f on average'
          % (frame - 1, frame, frame + 1, *differences.values()))
    others = min(differences[frame - 1], differences[frame + 1])
    if differences[frame] > SAME_FRAME_MEAN or differences[frame] * NEIGHBOUR_MARGIN > others:
        raise Failure('the picture after %s is not the native frame %d (%.3f s): mean'
                      ' differences %s (see web-jump.png)'
                      % (after, frame, frame_ms(frame) / 1000, differences))
    return page


def check_bar_over_picture(session, bare):
    """The bar covers its own box of the canvas and nothing else."""
    width, _, barred = shot(session, 'bar')
    box = bar_box(session)
    inside, outside = pixels_changed(barred, bare, width, box)
    print('the bar changed %d pixels inside its box %s, %d outside' % (inside, box, outside))
    if outside or not inside:
        raise Failure('expected the bar to change pixels inside its box %s only; %d changed'
                      ' inside, %d outside' % (box, inside, outside))
    return barred, box


def check_paused_picture_holds(session, paused):
    """While paused the page draws the held picture on each refresh: the
    canvas painted over in between shows it again, unchanged."""
    paint_canvas(session, (1, 0, 1))
    for name in ('paused-1', 'paused-2'):
        time.sleep(0.4)
        width, _, now = shot(session, name)
        _, changed = pixels_changed(now, paused, width, (0, 0, 0, 0))  # every pixel counts
        if changed:
            raise Failure('paused, %d pixels changed since the jump (see web-%s.png)'
                          % (changed, name))
    print('paused: the picture held for 0.8 s, the canvas painted over in between')


KEY_RIGHT, KEY_LEFT, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_HOME = (
    '\ue014', '\ue012', '\ue00e', '\ue00f', '\ue011')
KEY_PAD_9 = '\ue023'
# Keys while paused, each from where the one before left the picture: (name,
# key, the frame it shows at 60 frames/s or 'next scene' / 'previous scene',
# looping afterwards). A tenth of the 159 s timeline is 954 frames.
PAUSED_KEYS = [
    ('5', '5', 4770, False),
    ('period', '.', 4771, False),
    ('period', '.', 4772, False),
    ('comma', ',', 4771, False),
    ('Right', KEY_RIGHT, 5071, False),  # 84.516 s: five seconds on, on the grid
    ('Left', KEY_LEFT, 4771, False),
    ('Page Down', KEY_PAGE_DOWN, 'next scene', False),
    ('Page Up', KEY_PAGE_UP, 'previous scene', False),
    ('Home', KEY_HOME, 0, False),
    ('keypad 9', KEY_PAD_9, 8586, False),
    ('L', 'l', 8586, True),
    ('L', 'l', 8586, False),
    ('5 again', '5', 4770, False),
]


def expected_frame(where, frame, starts):
    if where == 'next scene':
        return starts[scene_of(frame, starts)]
    if where == 'previous scene':
        return starts[max(scene_of(frame, starts) - 2, 0)]
    return where


def check_readout(session, view, frame, starts, looping):
    """The view the page has and what its bar says: paused at frame."""
    readout = session.script('return document.getElementById("readout").innerText')
    ms, scene = frame_ms(frame), scene_of(frame, starts)
    wanted = '%s / %s · scene %d' % (minutes(ms), minutes(view['lengthMs']), scene)
    faults = []
    if (view['positionMs'], view['scene'], view['paused'], view['looping']) != (
            ms, scene, True, looping):
        faults.append('the view is %s' % view)
    if wanted not in readout or not readout.startswith('❚❚') or ('loop' in readout) != looping:
        faults.append('the bar says "%s"' % readout)
    return faults, readout


# The viewer's keys (whether kept from the browser) and mouse movements, and
# when the bar shows and hides, by the page's clock.
INPUT_LOG = """
window.afterglowInput = [];
window.afterglowBar = [];
window.addEventListener('keydown', (event) =>
  afterglowInput.push([event.key, event.defaultPrevented, performance.now()]));
window.addEventListener('pointermove', (event) => {
  if (event.pointerType === 'mouse') afterglowInput.push(['move', false, performance.now()]);
});
let barShown = document.body.classList.contains('bar-shown');
new MutationObserver(() => {
  const shown = document.body.classList.contains('bar-shown');
  if (shown !== barShown) afterglowBar.push([!shown, performance.now()]);
  barShown = shown;
}).observe(document.body, { attributes: true, attributeFilter: ['class'] });
"""


def controls(dist):
    starts = native_scene_starts()
    with served_copy(dist) as url, web_driver.browser() as session, \
            tempfile.TemporaryDirectory(prefix='afterglow-stills-') as stills:
        session.fit_viewport(640, 480)   # the picture one to one
        start_at_60hz(session, url)
        session.script(INPUT_LOG)
        time.sleep(1)
        check_bar(session, False, 'a run nobody touches')
        session.press(' ')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        check_bar(session, True, 'paused')
        faults = []
        for row, (name, key, where, looping) in enumerate(PAUSED_KEYS):
            before = transport_view(session)
            frame = expected_frame(where, ms_frame(before['positionMs']), starts)
            session.press(key)
            view = wait_for('%s to move the paused picture' % name, 60,
                            lambda: (lambda v: v != before and v)(transport_view(session)))
            found, readout = check_readout(session, view, frame, starts, looping)
            print('  %-10s -> %s' % (name, readout))
            faults += ['%s: %s' % (name, fault) for fault in found]
            if row == 0 and not found:
                time.sleep(0.3)
                bare = check_native_picture(session, frame, stills)
                barred, box = check_bar_over_picture(session, bare)
                check_paused_picture_holds(session, barred)
        if faults:
            raise Failure('; '.join(faults))
        session.press(' ')
        wait_for('the run to go on', 20, lambda: not transport_view(session)['paused'] and
                 transport_view(session)['positionMs'] > frame_ms(4770) + 500)
        width, _, moving = shot(session, 'resumed')
        wait_bar_hidden(session, 'resuming')
        top = box[1] * width * 3
        if mean_difference(moving[:top], bare[:top]) < 1:
            raise Failure('resumed, the picture above the bar is the paused one')
        keys = session.script('return afterglowInput')
        session.press('q')
        other = [key[:2] for key in session.script('return afterglowInput')[len(keys):]]
        let_through = [key for key, prevented, _ in keys if key != 'move' and not prevented]
        if let_through or other != [['q', False]]:
            raise Failure('expected the page to keep each of its keys from the browser and'
                          ' no other; let through: %s; q: %s' % (let_through, other))
        if web_driver.cannot('full_screen'):
            print('F not tried: %s' % web_driver.cannot('full_screen'))
        else:
            check_full_screen(session)
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 5)


def check_full_screen(session):
    """F asks for full screen; Escape leaves it without ending the run."""
    session.press('f')
    wait_for('full screen', 5, lambda: session.script(
        'return document.fullscreenElement === document.documentElement'))
    session.press(web_driver.ESCAPE)
    wait_for('full screen left', 5, lambda: session.script(
        'return document.fullscreenElement === null'))
    time.sleep(0.5)
    if session.page_state()[0] != 'playing':
        raise Failure('the Escape that left full screen ended the run')
    print('F: full screen; Escape left it without ending the run')


# Every status line the page shows while it loads.
STATUS_LINES = """
(() => {
  const lines = window.afterglowStatusLines = [];
  new MutationObserver(() => {
    const status = document.getElementById('status');
    if (status && status.textContent !== lines[lines.length - 1]) lines.push(status.textContent);
  }).observe(document, { subtree: true, childList: true, characterData: true });
})();
"""
# Seeks the page sends the program, with the time each went.
SEEK_LOG = """
window.afterglowSeeks = [];
const seek = Module._afterglow_seek_fraction;
Module._afterglow_seek_fraction = (fraction) => {
  afterglowSeeks.push([performance.now(), fraction]);
  seek(fraction);
};
"""
SEEK_EVERY_MS = 100


def check_loading_lines(session, dist):
    with open(os.path.join(dist, 'data', 'files.txt')) as listed:
        names = [name for name in listed.read().split('\n') if name]
    total = '%.1f' % (sum(os.path.getsize(os.path.join(dist, 'data', name))
                          for name in names) / 1e6)
    lines = session.script('return afterglowStatusLines')
    print('status lines while loading: %s' % lines)
    loading = [i for i, line in enumerate(lines)
               if re.fullmatch(r'loading \d+\.\d of %s MB' % re.escape(total), line)]
    decoding = [i for i, line in enumerate(lines) if line == 'decoding the music…']
    if not loading or lines[loading[-1]] != 'loading %s of %s MB' % (total, total) or \
            not decoding or decoding[0] < loading[-1]:
        raise Failure('expected "loading X of %s MB" up to all of it, then "decoding the'
                      ' music…"; the status lines were %s' % (total, lines))


def track_point(session, fraction):
    left, top, width, height = session.script(
        'const box = document.getElementById("track").getBoundingClientRect();'
        ' return [box.left, box.top, box.width, box.height]')
    return left + fraction * width, top + height / 2, width


def check_seek(session, name, fraction, width, length_ms):
    view = wait_for('the seek by %s' % name, 60, lambda: (
        lambda v: abs(v['positionMs'] - fraction * length_ms) <= length_ms / width + 20 and v)(
            transport_view(session)))
    print('  %s to %.2f of the bar: %s' % (name, fraction, minutes(view['positionMs'])))


def bar(dist):
    starts = native_scene_starts()
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(STATUS_LINES)
        start_at_60hz(session, url + '?loop')
        check_loading_lines(session, dist)
        view = transport_view(session)
        if not view['looping']:
            raise Failure('?loop: the program does not loop (%s)' % view)
        time.sleep(1)
        check_bar(session, False, 'a run nobody touches')
        session.script(INPUT_LOG)
        session.move_mouse(100, 100)
        check_bar(session, True, 'a mouse movement')
        lefts = session.script('return Array.from(document.querySelectorAll("#cuts div"),'
                               ' (mark) => parseFloat(mark.style.left))')
        wanted = [100 * frame_ms(start) / view['lengthMs'] for start in starts[1:]]
        if len(lefts) != len(wanted) or any(abs(a - b) > 0.01 for a, b in zip(lefts, wanted)):
            raise Failure('expected ticks at %s %% of the bar, saw %s' % (wanted, lefts))
        wait_bar_hidden(session, 'a mouse movement')
        session.tap(320, 200)
        time.sleep(0.5)
        check_bar(session, True, 'a tap')
        if transport_view(session)['paused']:
            raise Failure('a tap with the bar hidden paused the run')
        session.tap(320, 200)
        wait_for('a second tap to pause', 20, lambda: transport_view(session)['paused'])
        x, y, width = track_point(session, 0.25)
        session.click_at(int(x), int(y))
        check_seek(session, 'a click', (int(x) - track_point(session, 0)[0]) / width,
                   width, view['lengthMs'])
        # The page's frames held: only the page's throttle spaces the seeks.
        session.script(SEEK_LOG)
        session.script('afterglowHoldFrames(true)')
        session.touch('touchStart', *track_point(session, 0.25)[:2])
        for step in range(1, 21):
            session.touch('touchMove', *track_point(session, 0.25 + step * 0.025)[:2])
            time.sleep(0.02)
        session.touch('touchEnd')
        seeks = session.script('return afterglowSeeks')
        session.script('afterglowHoldFrames(false)')
        gaps = [round(b[0] - a[0]) for a, b in zip(seeks, seeks[1:-1])]
        print('  a drag sent %d seeks, %s ms apart' % (len(seeks), gaps))
        if len(seeks) < 3 or min(gaps) < SEEK_EVERY_MS - 5 or abs(seeks[-1][1] - 0.75) > 0.01:
            raise Failure('expected a drag to seek every %d ms on the way and at its end;'
                          ' saw %s' % (SEEK_EVERY_MS, seeks))
        check_seek(session, 'a drag', seeks[-1][1], width, view['lengthMs'])
        session.tap(320, 200)
        wait_for('a tap to resume', 20, lambda: not transport_view(session)['paused'])

"""The page on a phone and without a keyboard (wake_lock_fullscreen): in
Chromium as a phone (390 x 844, touch, mobile) the start screen says what a
finger does and the bar's controls are a finger's size; the screen's wake lock
is held while the run plays and let go when it pauses, is hidden or ends, and
asked for again on the resume; a double tap, the bar's button and a double
click each enter and leave full screen; a single click pauses, a double click
does not. Firefox and WebKit run what they offer of it."""

import time

import web_driver
from web_driver import ESCAPE, Failure, load_and_start, served_copy, transport_view, wait_for

PHONE = {'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True}
FINGER_PX = 44
# Longer than the page's double-click time: a single click has been taken.
AFTER_DOUBLE_S = 0.8
# Every screen wake lock the page asks for, kept with its sentinel, and why
# any was refused.
LOCKS = r"""
window.afterglowLocks = [];
window.afterglowRefusals = [];
if (window.WakeLock) {
  const request = WakeLock.prototype.request;
  WakeLock.prototype.request = function (type) {
    return request.call(this, type).then((sentinel) => {
      afterglowLocks.push(sentinel);
      return sentinel;
    }, (error) => {
      afterglowRefusals.push(error.name + ': ' + error.message);
      throw error;
    });
  };
}
"""
DIM_LINE = 'afterglow: the screen may dim while playing'

HELD = 'return afterglowLocks.filter((lock) => !lock.released).length'


def check_finger_screen(session):
    start, keys, gestures = session.script(
        'const [start, keys, gestures] = ["start", "keys", "gestures"].map('
        ' (id) => document.getElementById(id) || {});'
        ' return [start.textContent, keys.hidden, gestures.hidden]')
    print('start screen: "%s", keys hidden %s, gestures hidden %s' % (start, keys, gestures))
    if start != 'tap to start' or not keys or gestures:
        raise Failure('a touch screen\'s start screen says "%s" with the keys %s and the'
                      ' gestures %s' % (start, 'hidden' if keys else 'shown',
                                        'hidden' if gestures else 'shown'))


def check_finger_sizes(session):
    sizes = session.script(
        'return ["track", "pause", "full-screen"].map((id) => {'
        ' const box = document.getElementById(id).getBoundingClientRect();'
        ' return [id, box.width, box.height]; })')
    small = [size for size in sizes if min(size[1:]) < FINGER_PX]
    if small:
        raise Failure('bar controls smaller than %d px: %s' % (FINGER_PX, small))


def wait_locks(session, held, when):
    wait_for('%d wake lock%s held %s' % (held, '' if held == 1 else 's', when), 5,
             lambda: session.script(HELD) == held)


def check_wake_lock(session):
    if not session.script('return Boolean(navigator.wakeLock)'):
        print('the wake lock not tried: %s offers none' % session.engine)
        return False
    wait_for('a wake lock asked for', 5, lambda: session.script(
        'return afterglowLocks.length + afterglowRefusals.length'))
    refused = session.script('return afterglowRefusals')
    if refused:
        # The refusal said once on the console, the run playing on.
        said = [e for e in session.console() if DIM_LINE in e['message']]
        print('%s refuses the wake lock (%s); the page said: %s'
              % (session.engine, refused[0], said))
        if len(said) != 1 or transport_view(session)['paused']:
            raise Failure('a refused wake lock: expected one console line and the run playing'
                          ' on, saw %s' % said)
        return False
    wait_locks(session, 1, 'while playing')
    session.press(' ')
    wait_locks(session, 0, 'while paused')
    session.press(' ')
    wait_locks(session, 1, 'once resumed')
    if web_driver.cannot('hide_page'):
        print('hidden not tried: %s' % web_driver.cannot('hide_page'))
        return True
    session.behind_another_tab(1)
    wait_for('the run paused once hidden', 10, lambda: transport_view(session)['paused'])
    wait_locks(session, 0, 'once hidden')
    asked = session.script('return afterglowLocks.length')
    session.press(' ')
    wait_locks(session, 1, 'resumed once hidden')
    if session.script('return afterglowLocks.length') != asked + 1:
        raise Failure('resumed once hidden, no new wake lock was asked for')
    return True


def full_screen(session):
    return session.script('return [document.fullscreenElement === document.documentElement,'
                          ' document.getElementById("full-screen").getAttribute("aria-pressed")]')


def toggles_full_screen(session, how, act):
    for wanted in (True, False):
        act()
        wait_for('full screen %s by %s' % ('entered' if wanted else 'left', how), 5,
                 lambda: full_screen(session) == [wanted, str(wanted).lower()])
    print('%s enters and leaves full screen' % how)


def double_click(session, x, y):
    click = [{'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}]
    session.actions([{'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                      'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                                   'x': x, 'y': y}] + click + click}])


def double_tap(session, x, y):
    """Two taps 200 ms apart by their events' stamps, however long the page
    takes over the first (entering or leaving full screen lays it out anew)."""
    down = time.time()
    session.tap(x, y, down)
    time.sleep(max(0, down + 0.2 - time.time()))
    session.tap(x, y, down + 0.2)


def check_full_screen(session):
    if web_driver.cannot('full_screen'):
        print('full screen not tried: %s' % web_driver.cannot('full_screen'))
        return
    width, height = session.script('return [innerWidth, innerHeight]')
    x, y = width // 2, height // 3
    if session.engine == 'Chromium':
        toggles_full_screen(session, 'a double tap', lambda: double_tap(session, x, y))
    session.move_mouse(x, y)
    toggles_full_screen(session, 'the bar\'s button', lambda: session.click('#full-screen'))
    toggles_full_screen(session, 'a double click', lambda: double_click(session, x, y))
    time.sleep(AFTER_DOUBLE_S)
    if transport_view(session)['paused']:
        raise Failure('double clicks paused the run')
    session.click_at(x, y)
    wait_for('a click to pause', 5, lambda: transport_view(session)['paused'])
    print('a click pauses; a double click does not')


def wake_lock_fullscreen(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(LOCKS)
        phone = session.engine == 'Chromium'
        if phone:
            session.cdp('Emulation.setDeviceMetricsOverride', PHONE)
            session.cdp('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        session.open(url)
        session.wait_state('ready', 120)
        if phone:
            check_finger_screen(session)
        session.click('#start')
        session.wait_state('playing', 120)
        if phone:
            session.move_mouse(10, 10)
            check_finger_sizes(session)
        locks = check_wake_lock(session)
        check_full_screen(session)
        session.press(ESCAPE)
        session.wait_state('ended', 20)
        if locks:
            wait_locks(session, 0, 'at the end')

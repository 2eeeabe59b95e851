"""Failures: a missing file, no WebGL2 and a WebGL context lost while playing
each show one line naming the cause, on the page and in the console."""

import os
import time

import web_driver
from web_driver import Failure, served_copy, wait_for
from web_sound import RECORDER, recorded, start_recorded, vorbis_rate

# Failures the page must name in one status line and in the console.
FAILURES = {
    'missing_picture': {'leave_out': 'data/pic07.png', 'flags': (), 'names': 'data/pic07.png'},
    'no_webgl2': {'leave_out': None, 'flags': ('--disable-webgl',), 'names': 'WebGL2'},
}


def check_failure_line(session, names, seconds, alone=False):
    """The page shows one failure line naming names, also as a console error
    (alone: the one console error); returns the line."""
    line = session.wait_state('failed', seconds)
    print('status: %s' % line)
    if not line.startswith('afterglow: ') or names not in line or '\n' in line:
        raise Failure('expected one status line "afterglow: ..." naming %s, saw "%s"'
                      % (names, line))
    if session.displayed('#start'):
        raise Failure('the start button is shown beside the failure')
    errors = [entry['message'] for entry in session.console() if entry['level'] == 'SEVERE']
    if not any(line in message for message in errors) or (alone and len(errors) > 1):
        raise Failure('expected "%s" as %s console error; the console errors are %s'
                      % (line, 'the one' if alone else 'a', errors))
    return line


def fails(dist, leave_out, flags, names):
    with served_copy(dist, leave_out) as url, web_driver.browser(flags) as session:
        session.open(url)
        check_failure_line(session, names, 120)


def lost_context(dist):
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(RECORDER % rate)
        start_recorded(session, url, rate)
        time.sleep(3)
        lost_at = session.script("""
            window.afterglowLoss = document.getElementById('canvas').getContext('webgl2')
                .getExtension('WEBGL_lose_context');
            afterglowLoss.loseContext();
            return afterglowRecorder.frame();""")
        check_failure_line(session, 'WebGL context', 10, alone=True)
        stopped_at = session.script('return afterglowRecorder.frame()')
        time.sleep(0.5)
        before = recorded(session, lost_at - rate, rate)
        after_from = stopped_at + rate // 50
        after = recorded(session, after_from)
        print('loss handled %.0f ms after it; %d frames of sound in the second before,'
              ' %d in the %.2f s after' % ((stopped_at - lost_at) * 1000 / rate,
                                           sum(1 for v in before if v) // 2,
                                           sum(1 for v in after if v) // 2, len(after) / 2 / rate))
        if not any(before):
            raise Failure('no music in the second before the context was lost')
        if any(after):
            first = next(i for i, v in enumerate(after) if v) // 2
            raise Failure('the music still plays %.3f s after the failure line showed'
                          % ((after_from - stopped_at + first) / rate))
        session.script('afterglowLoss.restoreContext()')
        deadline = time.monotonic() + 10
        while not session.displayed('#reload'):
            if time.monotonic() > deadline:
                raise Failure('no "play again" within 10 s of the context coming back')
            time.sleep(0.05)
        # A click that reloads may return before the page goes (Firefox's).
        session.script('window.afterglowBeforeReload = true')
        session.click('#reload')
        wait_for('the page to load again', 20,
                 lambda: not session.script('return window.afterglowBeforeReload || false'))
        session.wait_state('ready', 120)


"""Dimmed flashing lights on the page: the start screen's switch beside the
warning, on at first when the system asks for less motion or with ?dim-flashes;
D turning it off and on while playing, the readout saying so; and the picture on
the canvas in a flashing stretch the native renderer's --dim-flashes frame."""

import tempfile

import web_driver
from web_controls import start_at_60hz, check_native_picture
from web_driver import Failure, served, transport_view, wait_for
from web_native_frames import ms_frame

REDUCED_MOTION = {'features': [{'name': 'prefers-reduced-motion', 'value': 'reduce'}]}


def switch_at_start(session):
    """Whether the switch shows beside the warning, and whether it is on."""
    return session.script(
        'const label = document.getElementById("dim-switch");'
        'const warning = document.getElementById("flash-warning");'
        'return [!label.hidden && label.offsetHeight > 0 && !warning.hidden,'
        ' document.getElementById("dim-flashes").checked]')


def check_switch(dist):
    with served(dist) as url, web_driver.browser() as session:
        for query, reduced, wanted in (('', False, False), ('?dim-flashes', False, True),
                                       ('', True, True)):
            session.cdp('Emulation.setEmulatedMedia', REDUCED_MOTION if reduced else {})
            session.open(url + query)
            session.wait_state('ready', 120)
            shown, on = switch_at_start(session)
            print('%s%s: switch %s, %s' % (query or 'plain', ', less motion' if reduced else '',
                                           'shown' if shown else 'hidden', 'on' if on else 'off'))
            if not shown or on != wanted:
                raise Failure('with %r%s the switch is %s and %s, expected shown and %s'
                              % (query, ' and less motion asked for' if reduced else '',
                                 'shown' if shown else 'hidden', 'on' if on else 'off',
                                 'on' if wanted else 'off'))


def dimmed_sign(session):
    return session.script('return !document.getElementById("dim-sign").hidden')


def check_playing(dist):
    with served(dist) as url, web_driver.browser() as session, \
            tempfile.TemporaryDirectory(prefix='afterglow-dimmed-') as stills:
        session.fit_viewport(640, 480)
        start_at_60hz(session, url + '?start=84&dim-flashes')
        session.press(' ')
        view = wait_for('a pause', 20, lambda: (lambda v: v['paused'] and v)(transport_view(session)))
        if not view['dimmed'] or not dimmed_sign(session):
            raise Failure('switched on at the start, the readout does not say "dimmed"')
        # A step lands on the grid frame a run from the start shows: the
        # frames the page ran at its own pace are another display's.
        session.press('.')
        view = wait_for('a step', 20, lambda: (lambda v: v != view and v)(transport_view(session)))
        check_native_picture(session, ms_frame(view['positionMs']), stills, dimmed=True)
        for wanted in (False, True):
            session.press('d')
            wait_for('D to turn dimming %s' % ('on' if wanted else 'off'), 20,
                     lambda: transport_view(session)['dimmed'] == wanted)
            if dimmed_sign(session) != wanted:
                raise Failure('after D, the readout %s "dimmed"' % ('lacks' if wanted else 'still says'))
        print('D turned it off and on again; the readout followed')


def dim_flashes(dist):
    check_switch(dist)
    check_playing(dist)

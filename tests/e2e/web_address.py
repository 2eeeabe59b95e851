"""A bad address (bad_address): each start time the program refuses is said in
the page's words, beside a focused "play from the start" button that loads
the page without it, and the run then plays from 0. axe finds nothing on
the refused screen."""

import web_driver
from web_a11y import AXE, axe_violations
from web_driver import Failure, served_copy, transport_view, wait_for

BAD_STARTS = ['abc', '999', '-5', '1:30', '']
WORDS = '?start=%s: a start time is seconds from 0 to below 159, such as 72 or 72.5'


def refused_screen(session):
    return session.script(
        'const button = document.getElementById("from-start");'
        ' return [document.body.dataset.state, document.getElementById("status").textContent,'
        '  Boolean(button) && !button.hidden && document.activeElement === button]')


def bad_address(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        for value in BAD_STARTS:
            session.open(url + '?loop&start=' + value)
            seen = wait_for('the page to refuse ?start=%s' % value, 120, lambda: (
                lambda screen: screen[0] not in ('loading', 'ready') and screen)(
                    refused_screen(session)))
            print('?start=%s: %s' % (value, seen))
            if seen != ['refused', WORDS % value, True]:
                raise Failure('?start=%s: expected the words "%s" and a focused "play from the'
                              ' start", saw %s' % (value, WORDS % value, seen))
        if AXE:
            faults = axe_violations(session, 'a refused address')
            if faults:
                raise Failure('\n'.join(faults))
        session.click('#from-start')
        session.wait_state('ready', 120)
        address = session.script('const params = new URLSearchParams(location.search);'
                                 ' return [location.search, params.has("loop"), params.has("start")]')
        if address[1:] != [True, False]:
            raise Failure('"play from the start" loaded "%s", expected ?loop alone' % address[0])
        session.click('#start')
        session.wait_state('playing', 120)
        wait_for('the first frame', 20, lambda: transport_view(session)['lengthMs'] > 0)
        if transport_view(session)['positionMs'] > 2000:
            raise Failure('"play from the start" played from %d ms'
                          % transport_view(session)['positionMs'])

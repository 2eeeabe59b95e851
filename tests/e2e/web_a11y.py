"""The page for assistive technology: axe-core's WCAG 2 A and AA and
best-practice rules at the start screen, playing, paused and at the end
screen (axe); the bar's slider and pause button, in the accessibility tree
while out of sight and worked from the keyboard (assistive); and the frame
rate asked of the program once, not on every frame of a dimmed stretch
(frame_rate_once)."""

import os
import sys
import time

import web_driver
from web_controls import KEY_RIGHT, minutes, start_at_60hz
from web_driver import Failure, served, transport_view, wait_for
from web_native_frames import frame_ms, ms_frame

# Installed by scripts/install-deps.sh webtest; tests/e2e/CMakeLists.txt names it.
AXE = os.environ.get('AFTERGLOW_AXE', '')
AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice']
TAB = '\ue004'
ENTER = '\ue007'

# axe.run's result, cut to what a failure names, left in window.afterglowAxe.
RUN_AXE = """
window.afterglowAxe = null;
axe.run(document, { runOnly: { type: 'tag', values: arguments[0] } }).then(
  (result) => { window.afterglowAxe = { passes: result.passes.length,
    violations: result.violations.map((rule) => ({ id: rule.id, impact: rule.impact,
      help: rule.help, targets: rule.nodes.map((node) => node.target.join(' ')) })) }; },
  (error) => { window.afterglowAxe = { error: String(error) }; });
"""


def inject_axe(session):
    with open(AXE, encoding='utf-8') as source:
        axe = source.read()
    session.script('const script = document.createElement("script");'
                   ' script.textContent = arguments[0]; document.head.appendChild(script);', axe)


def axe_violations(session, when):
    """What axe finds on the page as it is now, one line a rule."""
    if not session.script('return typeof axe !== "undefined"'):
        inject_axe(session)
    session.script(RUN_AXE, AXE_TAGS)
    result = wait_for('axe to finish (%s)' % when, 60,
                      lambda: session.script('return window.afterglowAxe'))
    if 'error' in result:
        raise Failure('axe failed %s: %s' % (when, result['error']))
    print('%s: %d rules pass, %d fail' % (when, result['passes'], len(result['violations'])))
    return ['%s: %s (%s) at %s' % (when, rule['id'], rule['impact'], ', '.join(rule['targets']))
            for rule in result['violations']]


def axe_case(dist):
    if not os.path.isfile(AXE):
        line = 'axe-core is not at "%s" (scripts/install-deps.sh webtest installs it)' % AXE
        if os.environ.get('AFTERGLOW_REQUIRE_DOWNLOADS'):
            raise Failure(line)
        print('SKIPPED: ' + line)
        sys.exit(77)
    with served(dist) as url, web_driver.browser() as session:
        session.open(url)
        session.wait_state('ready', 120)
        found = axe_violations(session, 'start screen')
        session.click('#start')
        session.wait_state('playing', 120)
        wait_for('the run to go on', 20, lambda: transport_view(session)['positionMs'] > 1000)
        # Nobody has touched it: the bar is out of sight but still there.
        found += axe_violations(session, 'playing')
        session.press(' ')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        found += axe_violations(session, 'paused')
        session.press('?')
        wait_for('the key list', 5, lambda: session.script(
            'return document.body.classList.contains("help-shown")'))
        found += axe_violations(session, 'the key list')
        session.press('x')   # closes the list
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 30)
        found += axe_violations(session, 'end screen')
        if found:
            raise Failure('axe found %d faults:\n  %s' % (len(found), '\n  '.join(found)))


def ax_node(session, css):
    """Chromium's accessibility node of the element css finds: role, name, value
    and most (a slider's), and whether it is left out of the tree. Chromium
    gives no aria-valuetext here (an empty string): that is read off the
    element."""
    root = session.cdp('DOM.getDocument', {'depth': 0})['root']['nodeId']
    node = session.cdp('DOM.querySelector', {'nodeId': root, 'selector': css})['nodeId']
    found = session.cdp('Accessibility.getPartialAXTree',
                        {'nodeId': node, 'fetchRelatives': False})['nodes'][0]

    def field(name):
        return (found.get(name) or {}).get('value')
    properties = {p['name']: p['value'].get('value') for p in found.get('properties', [])}
    return {'ignored': found.get('ignored'), 'role': field('role'), 'name': field('name'),
            'value': field('value'), 'most': properties.get('valuemax')}


def slider_says(view):
    return '%s of %s, scene %d' % (minutes(view['positionMs']), minutes(view['lengthMs']),
                                   view['scene'])


def check_slider(session, when):
    """The slider in the tree, at the run's whole second and saying where the
    run is, shown or not. A run going on may pass a second between the
    readings: the view read before or after them will do."""
    before = transport_view(session)
    node = ax_node(session, '#track')
    says = session.script('return document.getElementById("track").getAttribute("aria-valuetext")')
    after = transport_view(session)
    print('%s: the slider is %s, "%s"' % (when, node, says))
    wanted = [({'ignored': False, 'role': 'slider', 'name': 'position',
                'value': view['positionMs'] // 1000, 'most': view['lengthMs'] // 1000},
               slider_says(view)) for view in (before, after)]
    if (node, says) not in wanted:
        raise Failure('%s: expected the slider %s saying "%s", found %s saying "%s"'
                      % (when, *wanted[0], node, says))


def check_pause_button(session, paused, when):
    node = ax_node(session, '#pause')
    pressed = session.script('return document.getElementById("pause").getAttribute("aria-pressed")')
    if node['ignored'] or node['role'] != 'button' or node['name'] != 'pause' or \
            pressed != ('true' if paused else 'false'):
        raise Failure('%s: expected the button "pause" %s, found %s, aria-pressed %s'
                      % (when, 'pressed' if paused else 'not pressed', node, pressed))


def wait_paused(session, paused, what):
    view = wait_for(what, 20, lambda: (lambda v: v['paused'] == paused and v)(transport_view(session)))
    # Once only: a second toggle would come within a frame or two.
    time.sleep(0.5)
    if transport_view(session)['paused'] != paused:
        raise Failure('%s toggled pause twice' % what)
    return view


def focused():
    return 'return document.activeElement && document.activeElement.id'


def assistive(dist):
    with served(dist) as url, web_driver.browser() as session:
        session.fit_viewport(640, 480)
        start_at_60hz(session, url + '?start=30')
        time.sleep(0.5)
        if session.displayed('#transport'):
            raise Failure('the bar is in sight in a run nobody touched')
        check_slider(session, 'out of sight, playing')
        check_pause_button(session, False, 'out of sight, playing')
        # Tab from the picture reaches the slider, which brings the bar.
        session.press(TAB)
        if session.script(focused()) != 'track' or not session.displayed('#transport'):
            raise Failure('Tab from the picture: focus on "%s", the bar %s'
                          % (session.script(focused()),
                             'shown' if session.displayed('#transport') else 'out of sight'))
        session.press(' ')
        view = wait_paused(session, True, 'Space on the slider')
        check_slider(session, 'paused')
        session.press(KEY_RIGHT)
        moved = wait_for('Right on the slider to jump', 20, lambda: (
            lambda v: v['positionMs'] != view['positionMs'] and v)(transport_view(session)))
        if moved['positionMs'] != frame_ms(ms_frame(view['positionMs']) + 300):
            raise Failure('Right on the slider went from %d ms to %d ms, not 5 s on'
                          % (view['positionMs'], moved['positionMs']))
        check_slider(session, 'after Right')
        session.press(TAB)
        if session.script(focused()) != 'pause':
            raise Failure('Tab from the slider reached "%s", not pause' % session.script(focused()))
        check_pause_button(session, True, 'paused')
        # Space is the program's pause, Enter the button's own: each toggles once.
        session.press(' ')
        wait_paused(session, False, 'Space on the pause button')
        check_pause_button(session, False, 'resumed by Space')
        session.press(ENTER)
        wait_paused(session, True, 'Enter on the pause button')
        check_pause_button(session, True, 'paused by Enter')
        session.click('#pause')
        wait_paused(session, False, 'a click on the pause button')
        check_pause_button(session, False, 'resumed by a click')


# Counts the program's pacing rule asked from now on.
COUNT_PACING = """
const rule = Module._afterglow_pacing;
window.afterglowPacingAsked = 0;
Module._afterglow_pacing = (...args) => { ++afterglowPacingAsked; return rule(...args); };
return Module.afterglowPage.timelineFrames;
"""


def frame_rate_once(dist):
    with served(dist) as url, web_driver.browser() as session:
        # Dimming keeps a second of frames, as many as the frame rate says.
        session.open(url + '?start=84&dim-flashes')
        session.wait_state('ready', 120)
        session.click('#start')
        session.wait_state('playing', 120)
        first = session.script(COUNT_PACING)
        frames = wait_for('60 frames', 60, lambda: (
            lambda n: n >= first + 60 and n)(session.script('return Module.afterglowPage.timelineFrames')))
        asked = session.script('return afterglowPacingAsked')
        print('the pacing rule asked %d times in %d frames' % (asked, frames - first))
        if asked:
            raise Failure('the pacing rule was asked %d times in %d frames of a run, expected'
                          ' none after its start' % (asked, frames - first))
        if not transport_view(session)['dimmed']:
            raise Failure('the run is not dimmed')

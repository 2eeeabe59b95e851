"""What people expect of a player on the web: the browser's media controls
(media_session), a link to the frame on screen (share_link) and the key list
while playing (key_list)."""

import json
import os
import struct
import tempfile
import time
import urllib.request

import web_driver
from web_controls import check_native_picture, expected_frame, set_bar_visible, start_at_60hz
from web_driver import Failure, served_copy, transport_view, wait_for
from web_native_frames import CONTROL_FPS, frame_ms, ms_frame, native_scene_starts
from web_sound import compare_music, record_music, vorbis_rate

# The handlers the page gives the browser's media session, called here as the
# browser calls them, and every position state it is told.
MEDIA_LOG = """
(() => {
  const media = navigator.mediaSession;
  const set = media.setActionHandler.bind(media);
  const tell = media.setPositionState.bind(media);
  window.afterglowMedia = { handlers: {}, positions: [] };
  media.setActionHandler = (action, handler) => {
    afterglowMedia.handlers[action] = handler;
    set(action, handler);
  };
  media.setPositionState = (state) => {
    afterglowMedia.positions.push(state);
    tell(state);
  };
  window.afterglowAct = (action, details) => {
    const handler = afterglowMedia.handlers[action];
    if (handler) handler({ action, ...(details || {}) });
    return Boolean(handler);
  };
})();
"""
ACTIONS = ['play', 'pause', 'seekbackward', 'seekforward', 'seekto', 'previoustrack', 'nexttrack']
ARTWORK_SIZES = [96, 128, 192, 256, 384, 512]
SEEK_TO_S = 84.5


def act(session, action, **details):
    if not session.script('return afterglowAct(arguments[0], JSON.parse(arguments[1]))', action,
                          json.dumps(details)):
        raise Failure('the page gives the media session no "%s" handler' % action)


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure('not a PNG')
    return struct.unpack('>II', data[16:24])


def check_metadata(session, url):
    """Title, artist and the artwork at every usual size, each a PNG of its size."""
    metadata = wait_for('the artwork', 20, lambda: session.script(
        'const m = navigator.mediaSession.metadata;'
        ' return m && m.artwork.length && [m.title, m.artist, m.artwork.map((a) => [a.src, a.sizes])]'))
    title, artist, artwork = metadata
    sizes = []
    for src, size in artwork:
        with urllib.request.build_opener(urllib.request.ProxyHandler({})).open(src) as image:
            width, height = png_size(image.read())
        if size != '%dx%d' % (width, height):
            raise Failure('the artwork %s says %s, it is %dx%d' % (src, size, width, height))
        sizes.append(width)
    print('media metadata: "%s" by "%s", artwork at %s px' % (title, artist, sizes))
    if title != 'afterglow' or artist != 'afterglow' or sizes != ARTWORK_SIZES:
        raise Failure('expected "afterglow" by "afterglow" with artwork at %s px, saw %s'
                      % (ARTWORK_SIZES, metadata))


def check_told(session, view, paused, when):
    """The browser was last told the run's length and state, and its position:
    where it stands, paused; playing, where it was within a frame or so of the
    position it has moved on from since."""
    state, told, since = session.script(
        'return [navigator.mediaSession.playbackState,'
        ' afterglowMedia.positions[afterglowMedia.positions.length - 1],'
        ' Module.afterglowPage.transport.view.positionMs]')
    wanted = {'duration': view['lengthMs'] / 1000, 'position': view['positionMs'] / 1000,
              'playbackRate': 1}
    if told and not paused and 0 <= since / 1000 - told['position'] <= 10:
        wanted['position'] = told['position']  # on the line the browser works out
    if state != ('paused' if paused else 'playing') or told != wanted:
        raise Failure('%s: the browser was told "%s" and %s, expected "%s" and %s'
                      % (when, state, told, 'paused' if paused else 'playing', wanted))


def moved_to(session, before, what):
    return wait_for(what, 60, lambda: (lambda v: v != before and v)(transport_view(session)))


def media_session(dist):
    """Pause and play through the media session freeze and resume the music
    sample for sample; the other actions land where their keys do."""
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    heard, unrecorded = record_music(
        dist, '', rate, 2, pause=lambda session: act(session, 'pause'),
        resume=lambda session: act(session, 'play'), preload=MEDIA_LOG)
    compare_music(heard, unrecorded, ogg, rate, 0)
    starts = native_scene_starts()
    with served_copy(dist) as url, web_driver.browser() as session, \
            tempfile.TemporaryDirectory(prefix='afterglow-stills-') as stills:
        session.fit_viewport(640, 480)
        session.preload(MEDIA_LOG)
        start_at_60hz(session, url)
        check_metadata(session, url)
        handlers = session.script('return Object.keys(afterglowMedia.handlers)')
        if sorted(handlers) != sorted(ACTIONS):
            raise Failure('expected handlers for %s, the page gave %s' % (ACTIONS, handlers))
        check_told(session, transport_view(session), False, 'playing')
        before = transport_view(session)
        act(session, 'pause')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        time.sleep(0.3)
        check_told(session, transport_view(session), True, 'paused')
        before = transport_view(session)
        act(session, 'seekto', seekTime=SEEK_TO_S)
        view = moved_to(session, before, 'seekto %g s' % SEEK_TO_S)
        frame = ms_frame(round(SEEK_TO_S * 1000))
        if view['positionMs'] != frame_ms(frame) or not view['paused']:
            raise Failure('seekto %g s: expected frame %d paused, the view is %s'
                          % (SEEK_TO_S, frame, view))
        check_native_picture(session, frame, stills)
        check_told(session, view, True, 'seekto %g s' % SEEK_TO_S)
        # Each from where the last left the picture, as the keys would take it.
        for action, where in (('seekforward', frame + 5 * CONTROL_FPS), ('seekbackward', frame),
                              ('nexttrack', 'next scene'), ('previoustrack', 'previous scene')):
            before = transport_view(session)
            wanted = expected_frame(where, ms_frame(before['positionMs']), starts)
            act(session, action)
            view = moved_to(session, before, action)
            if view['positionMs'] != frame_ms(wanted):
                raise Failure('%s: expected frame %d (%d ms), the view is %s'
                              % (action, wanted, frame_ms(wanted), view))
            print('  %-13s -> frame %d' % (action, wanted))
            if action == 'nexttrack':
                check_native_picture(session, wanted, stills)
            check_told(session, view, True, action)
        act(session, 'play')
        wait_for('play to resume', 20, lambda: not transport_view(session)['paused'])
        check_told(session, transport_view(session), False, 'play')


# A share sheet that keeps what it was given: an engine without one (Chromium
# on Linux) copies the link to the clipboard, read back here.
SHARE_SHEET = """
window.afterglowShared = [];
navigator.share = (data) => { afterglowShared.push(data); return Promise.resolve(); };
"""
KEY_ENTER = '\ue007'
SHARED_FRAME = 4771  # 79.516 s: off the whole seconds and tenths


def press_share(session):
    if web_driver.cannot('enter_on_button'):
        print('clicked, not Enter: %s' % web_driver.cannot('enter_on_button'))
        session.click('#share')
    else:
        session.press(KEY_ENTER)


def link_by_keyboard(session, origin):
    """The share button, focused and pressed with Enter: the link it copies or
    shares, and what it says."""
    name, tab_index = session.script(
        'const button = document.getElementById("share"); if (!button) return [null, null];'
        ' button.focus(); return [button.getAttribute("aria-label"), button.tabIndex]')
    if not name or tab_index != 0:
        raise Failure('the share button has the name "%s" and tab index %s' % (name, tab_index))
    if session.script('return Boolean(navigator.share)'):
        press_share(session)
        return wait_for('a link shared', 10, lambda: session.script(
            'return afterglowShared.length && afterglowShared[0].url')), name
    session.cdp('Browser.grantPermissions', {'origin': origin,
                                             'permissions': ['clipboardReadWrite',
                                                             'clipboardSanitizedWrite']})
    session.press(KEY_ENTER)
    wait_for('"link copied"', 10, lambda: session.script(
        'return document.getElementById("shared").textContent === "link copied"'))
    return session.script('return navigator.clipboard.readText()'), name


def first_picture(session, refresh_ms):
    """Fires the held run's refreshes one at a time until the canvas shows
    something: how many it took."""
    set_bar_visible(session, False)
    for calls in range(1, 11):
        session.script('afterglowRefresh(arguments[0])', refresh_ms)
        refresh_ms += 1000.0 / CONTROL_FPS
        time.sleep(0.1)
        if any(web_driver.decode_png(session.screenshot())[2]):
            set_bar_visible(session, True)
            return calls
    raise Failure('the canvas stayed black for 10 frames after the start')


def share_link(dist):
    """The bar's link holds the shown frame's time to the millisecond, and
    opened, the page starts there."""
    with served_copy(dist) as url, web_driver.browser() as session:
        session.fit_viewport(640, 480)
        if web_driver.ENGINE != 'chromium':
            session.preload(SHARE_SHEET)
        start_at_60hz(session, url + '?loop')
        session.press(' ')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        for key in ('5', '.'):
            before = transport_view(session)
            session.press(key)
            moved_to(session, before, 'the key %s' % key)
        view = transport_view(session)
        if view['positionMs'] != frame_ms(SHARED_FRAME):
            raise Failure('expected the keys to reach frame %d, the view is %s'
                          % (SHARED_FRAME, view))
        link, name = link_by_keyboard(session, url.rstrip('/'))
        wanted = url + '?start=%.3f&loop' % (frame_ms(SHARED_FRAME) / 1000)
        print('"%s" gave %s' % (name, link))
        if link != wanted:
            raise Failure('the link to frame %d is %s, expected %s' % (SHARED_FRAME, link, wanted))
        if transport_view(session)['positionMs'] != view['positionMs']:
            raise Failure('sharing moved the run: %s' % transport_view(session))
        # Opened, the link starts the program at that time, and its first
        # picture is that frame's: the refreshes come one at a time, so it stays.
        calls = first_picture(session, start_at_60hz(session, link, again=True, held=True))
        first = transport_view(session)
        arguments = session.script('return Module.arguments')
        print('opened: the program given %s; its first picture came with frame call %d, the'
              ' view then %s' % (arguments, calls, first))
        ms = frame_ms(SHARED_FRAME)
        if arguments != ['--start', '%.3f' % (ms / 1000), '--loop'] or not first['looping'] or \
                first['positionMs'] != ms:
            raise Failure('the link opened the program with %s at %s, expected %.3f s looping'
                          % (arguments, first, ms / 1000))
        with tempfile.TemporaryDirectory() as stills:
            check_native_picture(session, SHARED_FRAME, stills, after='opening the link')
        session.script('afterglowHoldFrames(false)')


def help_seen(session):
    """Whether the key list is over the picture, and the run's view."""
    return session.script(
        'const keys = document.getElementById("keys");'
        ' return [document.body.classList.contains("help-shown") && !keys.hidden &&'
        '         getComputedStyle(document.getElementById("overlay")).display !== "none" &&'
        '         keys.getBoundingClientRect().height > 0,'
        '         Module.afterglowPage.transport.view]')


def check_help(session, shown, paused, when):
    """The list shown or not, and the run paused or going on as it was."""
    seen, before = help_seen(session)
    time.sleep(0.7)   # past a click's wait for a double click
    _, view = help_seen(session)
    moving = view['positionMs'] != before['positionMs']
    print('%s: the key list %s, the run %s' % (when, 'shown' if seen else 'closed',
                                              'paused' if view['paused'] else 'going on'))
    if seen != shown or view['paused'] != paused or moving == paused:
        raise Failure('%s: expected the key list %s and the run %s; saw the list %s, the view'
                      ' %s then %s' % (when, 'shown' if shown else 'closed',
                                       'paused' if paused else 'going on',
                                       'shown' if seen else 'closed', before, view))


def key_list(dist):
    """? and H show the key list over the run, playing or paused, which goes
    on as it was; the next key or a click closes it, and does nothing else."""
    with served_copy(dist) as url, web_driver.browser() as session:
        web_driver.load_and_start(session, url)
        # The clock stands still until the music has started.
        wait_for('the run to go on', 20, lambda: transport_view(session)['positionMs'] > 500)
        session.press('?')
        check_help(session, True, False, '? while playing')
        session.press('x')
        check_help(session, False, False, 'a key')
        session.press('h')
        check_help(session, True, False, 'H while playing')
        session.click_at(320, 200)
        check_help(session, False, False, 'a click')
        session.press(' ')
        wait_for('a pause', 20, lambda: transport_view(session)['paused'])
        session.press('?')
        check_help(session, True, True, '? while paused')
        session.press(' ')   # closes the list; it does not resume
        check_help(session, False, True, 'Space')

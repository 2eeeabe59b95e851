"""The page out of sight or its sound stalled (background): behind another tab
the run pauses at once, its sound context suspended and its place held, and
on the viewer's resume the music goes on sample for sample; frozen (Chromium's
lifecycle call), or its sound context suspended behind its back, the run
plays on with picture and music within a frame of each other once resumed.
Both measured on the sound cases' recorder."""

import os
import time

import web_driver
from web_driver import Failure, served_copy, transport_view, wait_for
from web_sound import (RECORDER, compare_music, music_reference, near, recorded,
                       start_recorded, vorbis_rate)

HIDDEN_SECONDS = 5
FROZEN_SECONDS = 6
FRAME_MS = 1000 / 60
# How far from the picture's time the music is looked for.
SEARCH_S = 10
# Every quarter second while hidden (as often as a hidden page's timers
# run): whether the page's sound context runs and how far it has got.
HIDDEN_LOG = r"""
window.afterglowHidden = [];
document.addEventListener('visibilitychange', () => {
  const note = () => afterglowHidden.push([document.visibilityState,
    afterglowRecorder.context.state, afterglowRecorder.frame()]);
  note();
  if (document.hidden) {
    const timer = setInterval(() => document.hidden ? note() : clearInterval(timer), 250);
  }
});
"""
# Each frame the program runs: the reading it drew with and the page's clock
# as it began. The bar is handed a frame's reading once it is drawn.
PICTURE_LOG = r"""
window.afterglowPictures = [];
(function wrap() {
  const module = window.Module;
  if (!module || !module._afterglow_frame) {
    setTimeout(wrap, 10);
    return;
  }
  // Emscripten puts the export itself in place of its stub at the first call.
  let frame = module._afterglow_frame;
  const noted = (...args) => {
    const began = performance.now();
    const going = frame(...args);
    const view = module.afterglowPage.transport.view;
    if (!view.paused) afterglowPictures.push([view.positionMs, began]);
    if (afterglowPictures.length > 1000) afterglowPictures.splice(0, 500);
    return going;
  };
  Object.defineProperty(module, '_afterglow_frame', {
    get: () => noted, set: (export_) => { frame = export_; } });
})();
"""
READ_MUSIC = 'return [afterglowRecorder.frame(), performance.now()]'
READINGS = 30


def music_lead_ms(session, music, rate):
    """How far the music heard is ahead of the picture drawn, in ms, each
    against the page's clock over a second. The context's time moves on in
    the audio thread's bursts, so the music is at its most ahead just after
    one: the most of the readings. The picture's reading against its frame's
    start: their median. Where in the music the frames heard then are says
    which music each context frame is."""
    readings = []
    for _ in range(READINGS):
        readings.append(session.script(READ_MUSIC))
        time.sleep(0.03)
    began, ended = readings[0][1], readings[-1][1]
    pictures = sorted(picture - now for picture, now in session.script('return afterglowPictures')
                      if began <= now <= ended)
    first = readings[0][0] - rate // 2
    heard = recorded(session, first, readings[-1][0] - first)
    frames = len(heard) // 2
    loud = max(range(0, frames - 256, 64), key=lambda f: abs(heard[2 * f]))
    guess = round((pictures[len(pictures) // 2] + began) * rate / 1000)
    low, high = max(0, guess - SEARCH_S * rate), min(len(music) // 2 - 256, guess + SEARCH_S * rate)
    match = next((m for m in range(low, high) if near(heard[2 * loud], music[2 * m]) and
                  all(near(heard[2 * loud + k], music[2 * m + k]) for k in range(512))), None)
    if match is None:
        raise Failure('the music heard is not within %d s of the picture\'s %.3f s'
                      % (SEARCH_S, guess / rate))
    shift = first + loud - match  # context frame = music frame + shift
    music_ahead = max((frame - shift) * 1000 / rate - now for frame, now in readings)
    return music_ahead - pictures[len(pictures) // 2]


def check_in_step(session, music, rate, when, playing_lead):
    """Against the lead of a run left alone: the context renders ahead of what
    is heard, and each frame reads the clock a little after it begins."""
    lead = music_lead_ms(session, music, rate)
    print('%s: the music %.1f ms ahead of the picture' % (when, lead))
    if abs(lead - playing_lead) > FRAME_MS:
        raise Failure('%s: the music is %.0f ms ahead of the picture, %.0f ms when left'
                      ' alone: more than a frame apart' % (when, lead, playing_lead))


def resume(session, when):
    wait_for('the run paused %s' % when, 10, lambda: transport_view(session)['paused'])
    if not session.script('return document.body.classList.contains("bar-shown")'):
        raise Failure('paused %s, the bar is not shown' % when)
    session.press(' ')
    wait_for('the run to resume %s' % when, 10, lambda: not transport_view(session)['paused'])
    # The context's clock is read: in Firefox it stands still for a while.
    time.sleep(2.5 if web_driver.cannot('trust_clock_after_resume') else 1)


def check_hidden(session, before_ms):
    notes = session.script('return afterglowHidden')
    hidden = [note for note in notes if note[0] == 'hidden']
    print('hidden: %s' % hidden)
    if len(hidden) < 3:
        raise Failure('expected notes every 250 ms while hidden, saw %s' % notes)
    # The first note is taken as the page hears it is hidden, before it pauses.
    if any(state != 'suspended' for _, state, _ in hidden[1:]):
        raise Failure('hidden, the sound context still ran: %s' % hidden)
    if len({frame for _, _, frame in hidden[1:]}) != 1:
        raise Failure('hidden, the sound went on: %s' % hidden)
    wait_for('a frame once shown again', 10, lambda: transport_view(session)['paused'])
    held = transport_view(session)['positionMs']
    time.sleep(0.5)
    if transport_view(session)['positionMs'] != held or not before_ms <= held <= before_ms + 1000:
        raise Failure('hidden at %d ms, the picture came back at %d ms and then %d ms'
                      % (before_ms, held, transport_view(session)['positionMs']))


def background(dist):
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    music = music_reference(ogg, 30)
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(RECORDER % rate)
        session.preload(HIDDEN_LOG)
        session.preload(PICTURE_LOG)
        asked = start_recorded(session, url, rate)
        time.sleep(2)
        playing = music_lead_ms(session, music, rate)
        print('left alone: the music %.1f ms ahead of the picture' % playing)
        before = transport_view(session)['positionMs']
        session.behind_another_tab(HIDDEN_SECONDS)
        check_hidden(session, before)
        resume(session, 'once hidden')
        # One stretch of the music from the start, across the time hidden.
        compare_music(recorded(session, asked), set(), ogg, rate, 0)
        check_in_step(session, music, rate, 'hidden %d s, resumed' % HIDDEN_SECONDS, playing)
        if web_driver.ENGINE == 'chromium':
            session.cdp('Page.setWebLifecycleState', {'state': 'frozen'})
            time.sleep(FROZEN_SECONDS)
            session.cdp('Page.setWebLifecycleState', {'state': 'active'})
            # Chromium leaves a page it froze hidden until it is brought back.
            session.behind_another_tab(0)
            resume(session, 'once frozen')
            check_in_step(session, music, rate, 'frozen %d s, resumed' % FROZEN_SECONDS, playing)
        session.script('afterglowRecorder.context.suspend()')
        time.sleep(1)
        session.script('afterglowRecorder.context.resume()')
        resume(session, 'once its sound was suspended')
        check_in_step(session, music, rate, 'the sound suspended 1 s, resumed', playing)

#!/usr/bin/env python3
"""The web build in headless Chromium: usage web_e2e.py CASE DIST_DIR
Cases: plays (start, picture, Escape, play again, a clean console),
missing_picture (data/pic07.png left out), no_webgl2 (WebGL switched off),
pacing (the page's frames per second on displays of 60 to 240 Hz, fed
animation-frame timestamps), music and music_after_seek (what reaches the
audio destination is the music, sample for sample, from the start or from
?start=10), lost_context (a WebGL context lost while playing: one failure line,
the music stops; once restored, "play again" loads the page again), controls
(the viewer's keys: pause holds the picture, jumps and steps land on the native
renderer's frames, the bar shows where, over the picture; full screen; Escape),
bar (loading progress, ?loop, the bar on a mouse movement, taps, seeking on the
bar by click and by drag).
Each case serves its own copy of DIST_DIR on 127.0.0.1. Screenshots are written
to the current folder as web-*.png.
"""

import array
import base64
import contextlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_driver  # noqa: E402
from web_driver import Failure  # noqa: E402

LIT = 40      # a pixel with a channel above this is lit
DARK = 8      # a bar pixel with every channel at or below this is black
EDGE = 4      # pixels either side of the box's edge, where scaling blends, not judged
LIT_SHARE = 0.25


@contextlib.contextmanager
def served_copy(dist, leave_out=None):
    if not os.path.isfile(os.path.join(dist, 'index.html')):
        raise Failure('%s/index.html is missing (make web builds it)' % dist)
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work:
        copy = os.path.join(work, 'afterglow-web')
        shutil.copytree(dist, copy)
        if leave_out:
            os.remove(os.path.join(copy, leave_out))
        with web_driver.served(copy) as url:
            yield url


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


# Pacing: animation frames replaced by ones the test fires with timestamps of
# its choosing, before the page's scripts run.
SYNTHETIC_FRAMES = r"""
(() => {
  const waiting = [];
  window.requestAnimationFrame = (callback) => waiting.push(callback);
  window.afterglowRefresh = (timestamp) => {
    const due = waiting.splice(0);
    for (const callback of due) callback(timestamp);
    return due.length;
  };
})();
"""

PACED_FPS = 60
PACED_ABOVE_HZ = 85
PACING_SECONDS = 3
JITTER_MS = 0.3
# Ten intervals jittered like these measure a fast display's rate to within 1.5 %.
RATE_SLACK = 0.02


def refresh_times(hz, seconds, start=0.0, seed=0, every=1, stall=None):
    """Animation-frame timestamps of a display at hz: jittered by up to
    JITTER_MS and coarsened to 0.1 ms as browsers do; every nth refresh only
    (a page slower than its display); none within stall (from, to) ms."""
    jitter = random.Random(seed)
    times = []
    for k in range(0, int(seconds * hz), every):
        t = start + k * 1000.0 / hz
        if stall and stall[0] <= t < stall[1]:
            continue
        times.append(round(t + jitter.uniform(-JITTER_MS, JITTER_MS), 1))
    return times


# name: (display Hz, ?every-refresh, refreshes the page manages, a stall in ms)
PACING_ROWS = {
    **{'%d Hz' % hz: (hz, False, 1, None) for hz in (60, 75, 85, 90, 120, 144, 240)},
    **{'%d Hz every-refresh' % hz: (hz, True, 1, None) for hz in (60, 90, 120, 144, 240)},
    '144 Hz, a 250 ms stall': (144, False, 1, (1500, 1750)),
    '144 Hz, page at every 4th refresh': (144, False, 4, None),
}


def pacing_rows(session):
    """Feeds each row's timestamps to the page's pacing (the first ones measure
    the refresh, as while the page waits for its click) and checks the timeline
    frames that run."""
    intervals = session.script('return Module.afterglowPage.pacing.MEASURED_INTERVALS')
    rows = {}
    for seed, (name, (hz, every_refresh, every, stall)) in enumerate(PACING_ROWS.items()):
        measuring = refresh_times(hz, (intervals + 1) / hz, seed=seed)
        start = measuring[-1] + 500
        playing = refresh_times(hz, PACING_SECONDS, start, seed, every,
                                stall and (start + stall[0], start + stall[1]))
        rows[name] = (measuring, playing, every_refresh)
    results = session.script("""
        const pacing = Module.afterglowPage.pacing;
        const results = {};
        for (const [name, [measuring, playing, everyRefresh]] of Object.entries(arguments[0])) {
          const pacer = pacing.createPacer(pacing.refreshInterval(measuring), everyRefresh);
          results[name] = [pacer.frameRate, playing.filter((t) => pacer.refresh(t))];
        }
        return results;""", rows)
    faults = []
    for name, (hz, every_refresh, every, stall) in PACING_ROWS.items():
        (num, den), frames = results[name]
        playing = rows[name][1]
        paced = hz > PACED_ABOVE_HZ and not every_refresh
        fps = len(frames) / PACING_SECONDS
        # Most in any half second: a burst of catching up shows here.
        most = max((sum(1 for t in frames if first <= t < first + 500) for first in frames),
                   default=0)
        print('  %-36s %4d refreshes -> %3d frames: %5.1f frames/s, at most %d in 0.5 s;'
              ' seek rate %d/%d' % (name, len(playing), len(frames), fps, most, num, den))
        if not paced or every > 1:
            if len(frames) != len(playing):
                faults.append('%s: expected a frame on each of the %d refreshes, saw %d'
                              % (name, len(playing), len(frames)))
        else:
            # A stall's frames are passed over, not caught up.
            seconds = PACING_SECONDS - (stall[1] - stall[0]) / 1000 if stall else PACING_SECONDS
            if abs(len(frames) - PACED_FPS * seconds) > 1:
                faults.append('%s: expected %d frames in %g s, saw %d'
                              % (name, PACED_FPS * seconds, seconds, len(frames)))
        if paced and most > PACED_FPS // 2 + 1:
            faults.append('%s: %d frames within half a second' % (name, most))
        wanted = PACED_FPS if paced else hz
        if abs(num / den - wanted) > wanted * RATE_SLACK:
            faults.append('%s: a seek would run %d/%d frames/s, expected %d'
                          % (name, num, den, wanted))
    return faults


# The live page on synthetic frames: (query, display Hz, the seek's frames/s,
# refreshes fired after the start click, timeline frames they run). Each frame
# is drawn for real, slowly in software: a few are enough.
LIVE_PACING = [('?every-refresh', 144, 144, 0, 0), ('', 144, PACED_FPS, 36, 15)]


def live_pacing(session, url, query, hz, fps, refreshes, expected):
    """Loads the page on synthetic animation frames at hz; checks the frame
    rate its seek would read and, started, how many timeline frames the next
    refreshes run: its own measuring, pacing and loop, on the real program."""
    session.open(url + query)
    t = 0.0
    deadline = time.monotonic() + 120
    while session.page_state()[0] != 'ready':
        if session.page_state()[0] == 'failed' or time.monotonic() > deadline:
            raise Failure('%s%s: never ready, status "%s"' % (url, query, session.page_state()[1]))
        if session.script('return afterglowRefresh(arguments[0])', t):
            t += 1000.0 / hz
        else:
            time.sleep(0.05)
    num, den = session.script('return Module.afterglowPage.frameRate()')
    print('  page%-15s %d Hz: a seek runs %d/%d frames/s' % (query, hz, num, den))
    faults = []
    if abs(num / den - fps) > fps * RATE_SLACK:
        faults.append('page%s at %d Hz: a seek would run %d/%d frames/s, expected %d'
                      % (query, hz, num, den, fps))
    if refreshes:
        session.click('#start')
        session.wait_state('playing', 120)
        frames = session.script("""
            const page = Module.afterglowPage, before = page.timelineFrames;
            for (let k = 0; k < arguments[1]; ++k) {
              afterglowRefresh(arguments[0] + k * 1000 / arguments[2]);
            }
            return page.timelineFrames - before;""", t, refreshes, hz)
        print('  page%-15s %d Hz: %d refreshes ran %d timeline frames'
              % (query, hz, refreshes, frames))
        if abs(frames - expected) > 1:
            faults.append('page%s at %d Hz: expected %d timeline frames in %d refreshes, saw %d'
                          % (query, hz, expected, refreshes, frames))
    return faults


def pacing(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(SYNTHETIC_FRAMES)
        faults = []
        for row in LIVE_PACING:
            faults += live_pacing(session, url, *row)
        faults += pacing_rows(session)
        if faults:
            raise Failure('; '.join(faults))


# Music: every connection the page makes to its audio destination goes through
# a tap, which an AudioWorklet on the audio thread records (a busy main thread
# delays its messages, loses none). The page's AudioContext is made here, at
# the music's rate, before the page loads, so the recorder is ready before any
# sound; the page's `new AudioContext(...)` gets it.
RECORDER = r"""
(() => {
  const rate = %d;
  const connect = AudioNode.prototype.connect;
  const context = new AudioContext({ sampleRate: rate });
  const tap = context.createGain();
  connect.call(tap, context.destination);
  const recorder = window.afterglowRecorder = { context, ready: false, asked: [], chunks: [] };
  const processor = `registerProcessor('recorder', class extends AudioWorkletProcessor {
    process(inputs) {
      const input = inputs[0], silence = new Float32Array(128);
      this.port.postMessage([currentFrame, (input[0] || silence).slice(),
                             (input[1] || input[0] || silence).slice()]);
      return true;
    }
  });`;
  const module = URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
  context.audioWorklet.addModule(module).then(() => {
    const node = new AudioWorkletNode(context, 'recorder',
      { numberOfInputs: 1, numberOfOutputs: 1, channelCount: 2, channelCountMode: 'explicit' });
    node.port.onmessage = (event) => recorder.chunks.push(event.data);
    // Pulled by the destination, silently.
    const mute = context.createGain();
    mute.gain.value = 0;
    connect.call(tap, node);
    connect.call(node, mute);
    connect.call(mute, context.destination);
    recorder.ready = true;
  }, (error) => { recorder.error = String(error); });
  AudioNode.prototype.connect = function (target, ...rest) {
    return connect.call(this, target === context.destination ? tap : target, ...rest);
  };
  window.AudioContext = function (options) {
    recorder.asked.push({ sampleRate: options && options.sampleRate, frame: recorder.frame() });
    return context;
  };
  recorder.frame = () => Math.round(context.currentTime * rate);
  // Frames [from, from + count) as base64 interleaved float32, and how many
  // of them were never recorded.
  recorder.take = (from, count) => {
    const out = new Float32Array(count * 2), seen = new Uint8Array(count);
    for (const [frame, left, right] of recorder.chunks) {
      for (let i = 0; i < left.length; ++i) {
        const at = frame + i - from;
        if (at < 0 || at >= count) continue;
        out[2 * at] = left[i];
        out[2 * at + 1] = right[i];
        seen[at] = 1;
      }
    }
    const bytes = new Uint8Array(out.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return [btoa(text), count - seen.reduce((sum, x) => sum + x, 0)];
  };
})();
"""

RECORD_SECONDS = 4
# The program's decoder and ffmpeg's are both float Vorbis decoders; their
# results may round to different 16-bit values now and then.
SAMPLE_SLACK = 2
# A seek starts the music at the first frame at or after its target.
SEEK_SLACK_S = 0.05
LOUD = 1000  # of 32768: where the music is found in what was heard


def vorbis_rate(ogg):
    with open(ogg, 'rb') as stream:
        head = stream.read(4096)
    at = head.find(b'\x01vorbis')
    if at < 0:
        raise Failure('%s: no Vorbis identification header' % ogg)
    return struct.unpack('<I', head[at + 12:at + 16])[0]


def music_reference(ogg, seconds):
    """The music's first seconds as interleaved 16-bit values, rounded as the
    program rounds its decoder's floats (towards zero)."""
    decoded = subprocess.run(
        ['ffmpeg', '-loglevel', 'error', '-i', ogg, '-t', str(seconds),
         '-f', 'f32le', '-c:a', 'pcm_f32le', '-ac', '2', '-'], capture_output=True)
    if decoded.returncode != 0:
        raise Failure('ffmpeg could not decode %s: %s' % (ogg, decoded.stderr.decode()))
    floats = array.array('f')
    floats.frombytes(decoded.stdout)
    return [max(-32768, min(32767, int(v * 32767))) for v in floats]


def start_recorded(session, url, rate):
    """Opens the page with the recorder, waits for both, starts the demo;
    returns the recorder's frame when the page asked for its AudioContext."""
    session.open(url)
    session.wait_state('ready', 120)
    deadline = time.monotonic() + 20
    while not session.script('return afterglowRecorder.ready'):
        error = session.script('return afterglowRecorder.error')
        if error or time.monotonic() > deadline:
            raise Failure('the recorder did not start: %s' % error)
        time.sleep(0.05)
    state, first = session.script(
        'return [afterglowRecorder.context.state, afterglowRecorder.frame()]')
    time.sleep(0.2)
    later = session.script('return afterglowRecorder.frame()')
    print('audio context: %s at %d Hz, %d frames in 0.2 s' % (state, rate, later - first))
    if state != 'running' or later <= first:
        raise Failure('the AudioContext does not run here (%s, %d frames in 0.2 s)'
                      % (state, later - first))
    session.click('#start')
    session.wait_state('playing', 120)
    asked = session.script('return afterglowRecorder.asked')
    if len(asked) != 1 or asked[0]['sampleRate'] != rate:
        raise Failure('expected the page to ask for one AudioContext at the music\'s %d Hz,'
                      ' it asked for %s' % (rate, asked))
    return asked[0]['frame']


def recorded(session, first, count=None):
    """Interleaved 16-bit values of what reached the destination from frame
    first (to now)."""
    if count is None:
        count = session.script('return afterglowRecorder.frame()') - first
    # The newest frames' messages may still be on their way from the audio
    # thread, later on a loaded machine (the whole suite on two cores).
    for _ in range(100):
        data, missing = session.script(
            'return afterglowRecorder.take(arguments[0], arguments[1])', first, count)
        if not missing:
            break
        time.sleep(0.05)
    else:
        raise Failure('the recorder missed %d of %d frames' % (missing, count))
    floats = array.array('f')
    floats.frombytes(base64.b64decode(data))
    return [round(v * 32768) for v in floats]


def near(a, b):
    return abs(a - b) <= SAMPLE_SLACK


def silent(values, first, end):
    """Whether frames [first, end) of interleaved values are silent."""
    return all(abs(v) <= SAMPLE_SLACK for v in values[2 * first:2 * end])


def music(dist, query, from_s):
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(RECORDER % rate)
        asked = start_recorded(session, url + query, rate)
        time.sleep(RECORD_SECONDS)
        heard = recorded(session, asked)
    music = music_reference(ogg, from_s + RECORD_SECONDS + 2)
    frames = len(heard) // 2
    sound = next((f for f in range(frames) if heard[2 * f] or heard[2 * f + 1]), None)
    loud = next((f for f in range(frames) if max(map(abs, heard[2 * f:2 * f + 2])) > LOUD), None)
    if loud is None:
        raise Failure('nothing loud reached the destination in %d s' % RECORD_SECONDS)
    # Which music frame the first loud one is: looked for from the start frame
    # on, past the music's own silence there, to the seek's slack.
    low = round(from_s * rate)
    slack = int(SEEK_SLACK_S * rate)
    quiet = next(f for f in range(low, len(music) // 2) if not silent(music, f, f + 1)) - low
    match = next((m for m in range(low, low + quiet + slack + loud - sound + 1)
                  if all(near(heard[2 * loud + k], music[2 * m + k]) for k in range(256))), None)
    if match is None:
        raise Failure('the first loud sound, %.3f s after the page asked for audio, is not the'
                      ' music within %g s of %g s' % (loud / rate, SEEK_SLACK_S, from_s))
    shift = loud - match  # heard frame = music frame + shift
    # The music began where the page started it; before its first sound the
    # destination heard silence, and the music may have been silent too.
    start = sound - shift
    while start > low and silent(music, start - 1, start):
        start -= 1
    print('lead-in %.1f ms; the music starts at %.4f s (asked for %g s)'
          % ((start + shift) * 1000 / rate, start / rate, from_s))
    if not low <= start <= low + slack:
        raise Failure('the music starts at %.4f s, expected %g s (to %g s more)'
                      % (start / rate, from_s, SEEK_SLACK_S))
    end = min(frames, len(music) // 2 + shift)
    for k in range(2 * sound, 2 * end):
        if not near(heard[k], music[k - 2 * shift]):
            raise Failure('%.3f s into the music the destination got %d/32768, the music has'
                          ' %d (%s)' % ((k // 2 - shift - start) / rate, heard[k],
                                        music[k - 2 * shift], 'right' if k % 2 else 'left'))
    worst = max(abs(heard[k] - music[k - 2 * shift]) for k in range(2 * sound, 2 * end))
    print('the destination got the music sample for sample for %.2f s (largest difference'
          ' %d/32768)' % ((end - sound) / rate, worst))


MUSIC = {'music': ('', 0), 'music_after_seek': ('?start=10', 10)}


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
        session.click('#reload')
        session.wait_state('ready', 120)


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
CONTROL_FPS = 60
RENDER = os.path.join('bin', 'afterglow-render')   # of the native build: the tests' folder
# SwiftShader in Chromium and the native renderer's GL rasterise lines and
# edges a little differently: the same frame differs by ~3 of 255 on average,
# a frame either side of it by ~30 (measured at 79.5 s).
SAME_FRAME_MEAN = 8
NEIGHBOUR_MARGIN = 3
BAR_SECONDS = 2


def start_at_60hz(session, url):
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
    session.script('afterglowHoldFrames(false)')
    num, den = session.script('return Module.afterglowPage.frameRate()')
    if num != CONTROL_FPS * den:
        raise Failure('the page measured %d/%d frames/s on a %d Hz display' % (num, den, CONTROL_FPS))
    session.click('#start')
    session.wait_state('playing', 120)
    wait_for('the first transport view', 20, lambda: transport_view(session)['lengthMs'] > 0)


def wait_for(what, seconds, probe):
    """Polls probe until it returns something true; returns that."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure('expected %s within %g s' % (what, seconds))
        time.sleep(0.05)


def transport_view(session):
    return session.script('return Module.afterglowPage.transport.view')


def check_bar(session, shown, when):
    """The bar and the mouse pointer over the picture are shown, or neither."""
    bar, cursor = session.script('return [!document.getElementById("transport").hidden,'
                                 ' getComputedStyle(document.getElementById("canvas")).cursor]')
    if bar != session.displayed('#transport'):
        raise Failure('%s: the bar is %s but %s' % (when, 'not hidden' if bar else 'hidden',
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


def frame_ms(frame):
    return frame * 1000 // CONTROL_FPS


def ms_frame(ms):
    """The frame on screen at a position the view gives."""
    return -(-ms * CONTROL_FPS // 1000)


def minutes(ms):
    return '%d:%02d' % (ms // 60000, ms // 1000 % 60)


def render_program():
    program = os.path.abspath(RENDER)
    if not os.access(program, os.X_OK):
        raise Failure('%s not found: run from the native build folder' % program)
    return program


def native_scene_starts():
    """The first frame of each scene at 60 frames/s, from afterglow-render --log."""
    done = subprocess.run([render_program(), '--log', '--fps', str(CONTROL_FPS)],
                          capture_output=True, text=True)
    rows = [line.split() for line in done.stdout.splitlines()[1:] if line.strip()]
    if done.returncode != 0 or not rows:
        raise Failure('afterglow-render --log failed: %s' % done.stderr.strip())
    return [int(row[1]) for row in rows]


def native_still(folder, frame):
    """The rgb24 pixels of the native renderer's frame at 60 frames/s."""
    seconds = frame_ms(frame) / 1000
    done = subprocess.run([render_program(), '--frames', folder, '--fps', str(CONTROL_FPS),
                           '--at', '%.3f' % seconds], capture_output=True, text=True)
    path = os.path.join(folder, 't%08.3f.png' % seconds)
    if done.returncode != 0 or not os.path.isfile(path):
        raise Failure('afterglow-render --at %.3f failed: %s' % (seconds, done.stderr.strip()))
    with open(path, 'rb') as still:
        return web_driver.decode_png(still.read())


def scene_of(frame, starts):
    return sum(1 for start in starts if start <= frame)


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
    return int(left), int(top), -int(-right), -int(-bottom)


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


def check_native_picture(session, frame, folder):
    """The picture on the canvas (bar hidden) is the native renderer's frame,
    nearer to it than to the frames either side."""
    set_bar_visible(session, False)
    width, height, page = shot(session, 'jump')
    set_bar_visible(session, True)
    differences = {}
    for near in (frame - 1, frame, frame + 1):
        w, h, still = native_still(folder, near)
        if (w, h) != (width, height):
            raise Failure('the page is %dx%d, the native frame %dx%d' % (width, height, w, h))
        differences[near] = mean_difference(page, still)
    print('the picture differs from native frames %d, %d, %d by %.2f, %.2f, %.2f on average'
          % (frame - 1, frame, frame + 1, *differences.values()))
    others = min(differences[frame - 1], differences[frame + 1])
    if differences[frame] > SAME_FRAME_MEAN or differences[frame] * NEIGHBOUR_MARGIN > others:
        raise Failure('the picture after the jump is not the native frame %d (%.3f s): mean'
                      ' differences %s (see web-jump.png)'
                      % (frame, frame_ms(frame) / 1000, differences))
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


# Paints the canvas's drawing buffer magenta, as a browser may leave it blank
# between frames; the GL state the program set is put back.
SCRIBBLE = """
const gl = document.getElementById('canvas').getContext('webgl2');
const draw = gl.getParameter(gl.DRAW_FRAMEBUFFER_BINDING);
const clear = gl.getParameter(gl.COLOR_CLEAR_VALUE);
const scissor = gl.isEnabled(gl.SCISSOR_TEST);
const mask = gl.getParameter(gl.COLOR_WRITEMASK);
gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
gl.disable(gl.SCISSOR_TEST);
gl.colorMask(true, true, true, true);
gl.clearColor(1, 0, 1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, draw);
gl.clearColor(clear[0], clear[1], clear[2], clear[3]);
if (scissor) gl.enable(gl.SCISSOR_TEST);
gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
"""


def check_paused_picture_holds(session, paused):
    """While paused the page draws the held picture on each refresh: the
    canvas painted over in between shows it again, unchanged."""
    session.script(SCRIBBLE)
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
const bar = document.getElementById('transport');
new MutationObserver(() => afterglowBar.push([bar.hidden, performance.now()]))
  .observe(bar, { attributes: true, attributeFilter: ['hidden'] });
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
        session.press('f')
        wait_for('full screen', 5, lambda: session.script(
            'return document.fullscreenElement === document.documentElement'))
        session.press(web_driver.ESCAPE)
        wait_for('full screen left', 5, lambda: session.script(
            'return document.fullscreenElement === null'))
        time.sleep(0.5)
        if session.page_state()[0] != 'playing':
            raise Failure('the Escape that left full screen ended the run')
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 5)
        print('F: full screen; Escape left it, the next one ended the run')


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


CASES = {
    'plays': plays,
    **{name: lambda dist, kind=kind: fails(dist, **kind) for name, kind in FAILURES.items()},
    'pacing': pacing,
    **{name: lambda dist, row=row: music(dist, *row) for name, row in MUSIC.items()},
    'lost_context': lost_context,
    'controls': controls,
    'bar': bar,
}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    case, dist = sys.argv[1], os.path.abspath(sys.argv[2])
    started = time.monotonic()
    try:
        CASES[case](dist)
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    print('PASS: %s in %.1f s' % (case, time.monotonic() - started))
    return 0


if __name__ == '__main__':
    sys.exit(main())

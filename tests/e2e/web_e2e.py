#!/usr/bin/env python3
"""The web build in headless Chromium: usage web_e2e.py CASE DIST_DIR
Cases: plays (start, picture, Escape, play again, a clean console),
missing_picture (data/pic07.png left out), no_webgl2 (WebGL switched off),
pacing (the page's frames per second on displays of 60 to 240 Hz, fed
animation-frame timestamps), music and music_after_seek (what reaches the
audio destination is the music, sample for sample, from the start or from
?start=10), lost_context (a WebGL context lost while playing: one failure line,
the music stops; once restored, "play again" loads the page again).
Each case serves its own copy of DIST_DIR on 127.0.0.1. Screenshots are written
to the current folder as web-*.png.
"""

import array
import base64
import contextlib
import os
import random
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
        session.press(web_driver.ESCAPE)
        session.wait_state('ended', 5)
        if not session.displayed('#again'):
            raise Failure('state "ended" but the "play again" button is not shown')
        session.click('#again')
        session.wait_state('playing', 20)
        wait_picture(session, 20, os.path.abspath('web-plays-again.png'))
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
    # The newest frames' messages may still be on their way from the audio thread.
    for _ in range(20):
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


CASES = {
    'plays': plays,
    **{name: lambda dist, kind=kind: fails(dist, **kind) for name, kind in FAILURES.items()},
    'pacing': pacing,
    **{name: lambda dist, row=row: music(dist, *row) for name, row in MUSIC.items()},
    'lost_context': lost_context,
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

"""Sound: what reaches the page's audio destination is the music, sample for
sample, from the start, after a seek, or across a pause (which freezes it)."""

import array
import base64
import os
import struct
import subprocess
import time

import web_driver
from web_driver import Failure, served_copy, wait_for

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
  // The end of what was recorded, the audio thread's own count.
  recorder.heard = () => {
    const last = recorder.chunks[recorder.chunks.length - 1];
    return last ? last[0] + last[1].length : 0;
  };
  // Frames [from, from + count) as base64 interleaved float32, and the
  // stretches [start, end) of them never recorded.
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
    const holes = [];
    for (let i = 0, start = -1; i <= count; ++i) {
      if (i < count && !seen[i]) {
        if (start < 0) start = i;
      } else if (start >= 0) {
        holes.push([start, i]);
        start = -1;
      }
    }
    const bytes = new Uint8Array(out.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return [btoa(text), holes];
  };
})();
"""

RECORD_SECONDS = 4
PAUSE_SECONDS = 1
# The program's decoder and ffmpeg's are both float Vorbis decoders; their
# results may round to different 16-bit values now and then.
SAMPLE_SLACK = 2
# A seek starts the music at the first frame at or after its target.
SEEK_SLACK_S = 0.05
LOUD = 1000  # of 32768: where the music is found in what was heard
# Now and then, on a loaded machine, the audio thread's recorder is not run for
# a render quantum or a few around a pause (seen: 256 and 384 frames); those
# are left out of the comparison, and across them the music must go on at one
# offset or where it was (music_shifts).
MISSED_ALLOWED = 2048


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
    # Firefox's context starts up to 2 s after it is made, later than the
    # page may be ready.
    state, first = wait_for('the recorder\'s AudioContext to run', 10, lambda: (lambda seen: (
        seen[0] == 'running' and seen))(session.script(
            'return [afterglowRecorder.context.state, afterglowRecorder.frame()]')))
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


def recorded(session, first, count=None, holes=None):
    """Interleaved 16-bit values of what reached the destination from frame
    first (to now). Given a list `holes`, up to MISSED_ALLOWED frames may be
    missing (zeros here): their stretches are added to it."""
    if count is None:
        clock = 'heard' if web_driver.cannot('trust_clock_after_resume') else 'frame'
        count = session.script('return afterglowRecorder.%s()' % clock) - first
    # The newest frames' messages may still be on their way from the audio
    # thread, later on a loaded machine (the whole suite on two cores).
    deadline = time.monotonic() + 5
    while True:
        data, gaps = session.script(
            'return afterglowRecorder.take(arguments[0], arguments[1])', first, count)
        if not gaps or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    missing = sum(end - start for start, end in gaps)
    if missing > (0 if holes is None else MISSED_ALLOWED):
        raise Failure('the recorder missed %d of %d frames' % (missing, count))
    if holes is not None:
        holes.extend(gaps)
    floats = array.array('f')
    floats.frombytes(base64.b64decode(data))
    return [round(v * 32768) for v in floats]


def near(a, b):
    return abs(a - b) <= SAMPLE_SLACK


def silent(values, first, end):
    """Whether frames [first, end) of interleaved values are silent."""
    return all(abs(v) <= SAMPLE_SLACK for v in values[2 * first:2 * end])


def space(session):
    session.press(' ')


def paused_a_while(session, rate, pause=space, resume=space):
    """Pauses, checks that the sound stands still (the recorder shares the
    page's context, so its clock stops with the music), and resumes."""
    frame = 'return afterglowRecorder.frame()'
    pause(session)
    # The page freezes its sound once the key reaches the program: later on
    # a loaded machine.
    deadline = time.monotonic() + 10
    last = session.script(frame)
    while True:
        time.sleep(0.2)
        now = session.script(frame)
        if now == last:
            break
        if time.monotonic() > deadline:
            raise Failure('the sound went on while paused: %d frames in the last 0.2 s'
                          % (now - last))
        last = now
    time.sleep(PAUSE_SECONDS)
    state, after = session.script(
        'return [afterglowRecorder.context.state, afterglowRecorder.frame()]')
    resume(session)
    print('paused: the context %s, %d frames in %g s' % (state, after - last, PAUSE_SECONDS))
    if after != last:
        raise Failure('the sound went on while paused: %d frames in %g s'
                      % (after - last, PAUSE_SECONDS))


def music(dist, query, from_s, pause_after_s=None):
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    heard, unrecorded = record_music(dist, query, rate, pause_after_s)
    compare_music(heard, unrecorded, ogg, rate, from_s)


def record_music(dist, query, rate, pause_after_s, pause=space, resume=space, preload=None):
    """What reached the destination over RECORD_SECONDS from the page's start
    (with a pause after pause_after_s, by pause and resume), and the frames
    never recorded; preload, a script of the case's own."""
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(RECORDER % rate)
        if preload:
            session.preload(preload)
        asked = start_recorded(session, url + query, rate)
        if pause_after_s is None:
            time.sleep(RECORD_SECONDS)
        else:
            time.sleep(pause_after_s)
            paused_a_while(session, rate, pause, resume)
            time.sleep(RECORD_SECONDS - pause_after_s)
        holes = []
        heard = recorded(session, asked, holes=holes)
    unrecorded = {f for start, end in holes for f in range(start, end)}
    if unrecorded:
        print('the recorder missed %d frames, in %s: left out' % (len(unrecorded), holes))
    return heard, unrecorded


def compare_music(heard, unrecorded, ogg, rate, from_s):
    """Checks that what was heard is the music from from_s on, sample for sample."""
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
                  if all(near(heard[2 * loud + k], music[2 * m + k]) for k in range(256)
                         if loud + k // 2 not in unrecorded)), None)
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
    shifts = music_shifts(heard, music, unrecorded, sound, frames, shift)
    worst = 0
    for first, end, shift in shifts:
        for k in range(2 * first, 2 * end):
            if not near(heard[k], music[k - 2 * shift]):
                raise Failure('%.3f s into the music the destination got %d/32768, the music has'
                              ' %d (%s)' % ((k // 2 - shift - start) / rate, heard[k],
                                            music[k - 2 * shift], 'right' if k % 2 else 'left'))
            worst = max(worst, abs(heard[k] - music[k - 2 * shift]))
    print('the destination got the music sample for sample for %.2f s (largest difference'
          ' %d/32768)' % ((shifts[-1][1] - sound) / rate, worst))


def music_shifts(heard, music, unrecorded, first, frames, shift):
    """The stretches [first, end) recorded between holes, each with the shift
    of the music in it (heard frame = music frame + shift). Across a hole the
    music goes on at the same shift (the recorder missed frames the graph
    rendered) or later by the hole's length (the context's clock moved on
    without the graph rendering them: Chromium around a suspension); no other."""
    stretches = []
    f = first
    while f < frames and f - shift < len(music) // 2:
        end = f
        while end < frames and end not in unrecorded and end - shift < len(music) // 2:
            end += 1
        if end > f:
            stretches.append((f, end, shift))
        hole = end
        while end < frames and end in unrecorded:
            end += 1
        if end >= frames or end == hole:
            break
        length = end - hole
        probe = min(256, frames - end)
        fits = [s for s in (shift, shift + length)
                if end - s + probe <= len(music) // 2 and
                all(near(heard[2 * end + k], music[2 * (end - s) + k]) for k in range(2 * probe))]
        if fits and fits[0] != shift:
            print('after the %d frames not recorded at %d the music goes on where it was'
                  % (length, hole))
        shift = fits[0] if fits else shift
        f = end
    return stretches


# Across a pause the music must go on from the sample it had reached: one
# stretch, neither a repeat nor a gap.
# music_dimmed: from inside a dimmed stretch, whose seek draws more frames.
MUSIC = {'music': ('', 0), 'music_after_seek': ('?start=10', 10),
         'music_across_pause': ('', 0, 2), 'music_dimmed': ('?start=20&dim-flashes', 20)}


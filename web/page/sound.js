// Sound. The music plays from its decoded samples in an AudioBufferSourceNode,
// which the audio thread feeds by itself: the long first frames on the main
// thread cannot starve it, as they did SDL's ScriptProcessorNode. The program
// decides what plays; its clips arrive once, as float samples.
// How long after the click a context that has not started means no sound:
// Firefox's took over a second on two busy processors.
const START_MS = 2500;
// How far the sound's clock may drift from the page's before the music counts
// as stalled: more than a render callback's jitter on a busy machine.
const STALL_MS = 100;
// How long a resumed context may take to play again before the run pauses
// once more: Firefox's reads suspended for up to 1.8 s after resume().
const RESUME_MS = 4000;
// The context's clock read against the page's on this many frames: its time
// moves on in bursts of the audio thread's, and one reading of several falls
// just after a burst, where the two clocks' difference is the most.
const READINGS = 8;
// How far ahead of the context's time, as its readings have it, a held run's
// music is started: past where its audio thread may already be.
const START_AHEAD_MS = 100;

export const sound = {
  context: null,
  silent: false,
  frozen: false,
  suspending: null,  // the promise of a suspension on its way
  clips: [],
  playing: new Set(),
  // The page's clock less the context's while the music runs in step, or null
  // until it has been read running since the music last started.
  lead: null,
  // The context's time less the page's on the last frames it moved on.
  readings: [],
  // While the program's clock stands still: the context's time (ms) it stood
  // still at, or where the music started since then; else null.
  anchor: null,
  stood: 0,  // the context's time when it was let go or the music started
  waitingSince: 0,
  waiting: null,  // { source, offset } of a held run's music until it begins

  // Says once that there is no sound; the demo plays on without it.
  goSilent(error) {
    if (!this.silent) {
      console.warn('afterglow: no audio output (' + error.message + '); playing on without sound');
    }
    this.silent = true;
    // A context that starts after all would play music the clock does not follow.
    if (this.context) {
      for (const source of this.playing) this.drop(source);
      this.context.close().catch(() => {});
    }
  },

  // A number for the clip, or -1 when nothing can play it.
  addClip(rate, frames) {
    try {
      this.clips.push(new AudioBuffer({ numberOfChannels: 2, length: frames, sampleRate: rate }));
    } catch (error) {
      this.goSilent(error);
      return -1;
    }
    return this.clips.length - 1;
  },

  fillClip(clip, startFrame, left, right) {
    this.clips[clip].copyToChannel(left, 0, startFrame);
    this.clips[clip].copyToChannel(right, 1, startFrame);
  },

  // Made in the start click at the music's rate, so that its samples reach
  // the output as they are.
  open(rate) {
    if (this.silent) return null;
    if (!this.context) {
      try {
        try {
          this.context = new AudioContext({ sampleRate: rate });
        } catch (error) {
          if (!(error instanceof DOMException)) throw error;
          this.context = new AudioContext();  // resampled, then
        }
      } catch (error) {
        this.goSilent(error);
      }
      // Firefox with no sound device makes a context that never starts.
      if (this.context) setTimeout(() => this.checkStarted(), START_MS);
      if (this.context) this.context.addEventListener('statechange', () => this.stateChanged());
    }
    // Interrupted (Safari's word for a system's suspension) resumes as suspended does.
    const state = this.context && this.context.state;
    // A suspension still on its way counts: the context would stop after this.
    if ((state === 'suspended' || state === 'interrupted' || this.suspending) && !this.frozen) {
      this.context.resume().catch(() => {});
    }
    return this.context;
  },

  checkStarted() {
    if (this.context.state === 'suspended' && this.context.currentTime === 0 && !this.frozen) {
      this.goSilent(new Error('the sound has not started ' + START_MS / 1000 + ' s after the click'));
    }
  },

  // The system suspended or interrupted the context (a call, another app's
  // sound, the output device gone): the music stopped without the clock.
  stateChanged() {
    if (this.context.state !== 'running' && this.lead !== null && this.playing.size > 0 &&
        !this.frozen && !this.silent) {
      console.info('afterglow: paused: the sound context ' + this.context.state);
      this.stalled();
    }
  },

  // Whether the music has fallen out of step with the page's clock while it
  // should be playing (a frozen page, a stalled output), read each frame.
  outOfStep() {
    if (!this.context || this.silent || this.frozen || this.playing.size === 0 ||
        this.context.state !== 'running' || this.context.currentTime * 1000 <= this.stood) {
      return false;
    }
    this.readings.push(this.context.currentTime * 1000 - performance.now());
    if (this.readings.length > READINGS) this.readings.shift();
    if (this.readings.length < READINGS) return false;
    if (this.waiting) this.beginWaiting();
    // Both leads from the readings just after a burst: one reading may fall
    // far from one, the more so on a busy machine.
    const lead = -Math.max(...this.readings);
    if (this.lead === null) this.lead = lead;
    const drift = lead - this.lead;
    if (Math.abs(drift) <= STALL_MS) return false;
    console.info('afterglow: paused: the sound ' + Math.round(drift) + ' ms out of step');
    return true;
  },

  // The context's time now, in ms, as its last frames' readings have it.
  contextMs() {
    if (this.readings.length === 0) return this.context.currentTime * 1000;
    return performance.now() + Math.max(...this.readings);
  },

  // Asked before the sound is frozen and when the program's clock goes on.
  clockHeld(held) {
    this.anchor = held && this.context ? this.contextMs() : null;
  },

  // How far the music has played since the program's clock stood still, once
  // the context has run READINGS frames again; -1 until then (or until
  // RESUME_MS), -2 when it will not. Nothing playing: 0, there is nothing to wait for.
  playedMs() {
    if (this.anchor === null || this.silent || this.playing.size === 0) return 0;
    const played = this.contextMs() - this.anchor;
    if (this.readings.length >= READINGS && !this.waiting && played >= 0) return Math.round(played);
    if (performance.now() - this.waitingSince <= RESUME_MS) return -1;
    console.info('afterglow: paused: the sound did not play again in ' + RESUME_MS / 1000 +
                 ' s (' + this.readings.length + ' readings, the context ' +
                 this.context.state + ')');
    return -2;
  },

  // From here the context's clock is read afresh: it moves on again late.
  awaitContext() {
    this.readings = [];
    this.stood = this.context.currentTime * 1000;
    this.waitingSince = performance.now();
  },

  // Set by the page: pauses the run with its music to be started again.
  stalled() {},

  // A paused run: the context's clock stands still, so every source stays
  // where it was and goes on from there, nothing heard twice. The context
  // goes on for a moment after it is asked to stop and takes a while to play
  // again; the program's clock waits for it (playedMs).
  freeze(frozen) {
    this.frozen = Boolean(frozen);
    this.lead = null;
    const context = this.context;
    if (!context) return;
    if (this.frozen) {
      const suspending = context.suspend().catch(() => {}).then(() => {
        if (this.suspending === suspending) this.suspending = null;
      });
      this.suspending = suspending;
      return;
    }
    this.awaitContext();
    context.resume().catch(() => {});
  },

  // Started once the task that asks is over: a pass's start holds the clock
  // just after asking for its music.
  play(clip, startFrame) {
    const buffer = this.clips[clip];
    const context = this.open(buffer.sampleRate);
    if (!context) return;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => this.playing.delete(source);
    this.playing.add(source);
    this.lead = null;
    if (this.anchor !== null) this.awaitContext();
    queueMicrotask(() => this.begin(source, startFrame / buffer.sampleRate));
  },

  // While the program's clock stands still, at the sample it reads, the
  // source waits for the context's time to be read as playedMs reads it,
  // then begins a little after it, where the clock goes on from. The time a
  // running context says is no such time: its audio thread is ahead of it,
  // by more on a busy machine.
  begin(source, offset) {
    if (!this.playing.has(source)) return;
    if (this.anchor === null) {
      source.start(0, offset);
      source.begun = true;
      return;
    }
    this.waiting = { source, offset };
    this.awaitContext();
  },

  beginWaiting() {
    const { source, offset } = this.waiting;
    this.waiting = null;
    // Let go meanwhile (a run begun afresh), the clock runs: start now.
    const held = this.anchor !== null;
    // On a whole sample: Chromium and WebKit start between two by
    // interpolating every sample.
    const rate = this.context.sampleRate;
    const frame = Math.ceil((this.contextMs() + START_AHEAD_MS) * rate / 1000);
    source.start(held ? frame / rate : 0, offset);
    source.begun = true;
    if (held) this.anchor = frame * 1000 / rate;
  },

  drop(source) {
    source.onended = null;
    if (source.begun) source.stop();
    source.disconnect();
    this.playing.delete(source);
    if (this.waiting && this.waiting.source === source) this.waiting = null;
  },

  stopAll() {
    for (const source of this.playing) this.drop(source);
    // A frozen context stays suspended, silent, until something plays: a
    // phone's audio may sleep meanwhile.
    this.frozen = false;
    this.lead = null;
  },
};

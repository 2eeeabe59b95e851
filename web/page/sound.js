// Sound. The music plays from its decoded samples in an AudioBufferSourceNode,
// which the audio thread feeds by itself: the long first frames on the main
// thread cannot starve it, as they did SDL's ScriptProcessorNode. The program
// decides what plays; its clips arrive once, as float samples.
// How long after the click a context that has not started means no sound.
const START_MS = 1000;

export const sound = {
  context: null,
  silent: false,
  frozen: false,
  clips: [],
  playing: new Set(),

  // Says once that there is no sound; the demo plays on without it.
  goSilent(error) {
    if (!this.silent) {
      console.warn('afterglow: no audio output (' + error.message + '); playing on without sound');
    }
    this.silent = true;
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
    if (!this.context && !this.silent) {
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
    }
    if (this.context && this.context.state === 'suspended' && !this.frozen) this.context.resume();
    return this.context;
  },

  checkStarted() {
    if (this.context.state === 'suspended' && this.context.currentTime === 0 && !this.frozen) {
      this.goSilent(new Error('the sound has not started ' + START_MS / 1000 + ' s after the click'));
    }
  },

  // A paused run: the context's clock stands still, so every source stays
  // where it was and goes on from there, nothing heard twice.
  freeze(frozen) {
    this.frozen = Boolean(frozen);
    if (!this.context) return;
    const done = this.frozen ? this.context.suspend() : this.context.resume();
    done.catch(() => {});
  },

  play(clip, startFrame) {
    const buffer = this.clips[clip];
    const context = this.open(buffer.sampleRate);
    if (!context) return;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => this.playing.delete(source);
    source.start(0, startFrame / buffer.sampleRate);
    this.playing.add(source);
  },

  stopAll() {
    for (const source of this.playing) {
      source.onended = null;
      source.stop();
      source.disconnect();
    }
    this.playing.clear();
    if (this.frozen) this.freeze(false);
  },
};

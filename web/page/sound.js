// Sound. The music plays from its decoded samples in an AudioBufferSourceNode,
// which the audio thread feeds by itself: the long first frames on the main
// thread cannot starve it, as they did SDL's ScriptProcessorNode. The program
// decides what plays; its clips arrive once, as float samples.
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
    }
    if (this.context && this.context.state === 'suspended' && !this.frozen) this.context.resume();
    return this.context;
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

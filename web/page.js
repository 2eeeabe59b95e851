// The page around the program: fetches data/ into the program's file system,
// shows the start button, the end screen and any failure line, runs the
// timeline's frames at the display's pace and plays the music.
'use strict';

(function () {
  const body = document.body;
  const status = document.getElementById('status');
  const start = document.getElementById('start');
  const end = document.getElementById('end');
  const reload = document.getElementById('reload');
  const canvas = document.getElementById('canvas');
  const params = new URLSearchParams(location.search);

  function show(state, line) {
    body.dataset.state = state;
    status.hidden = line === undefined;
    status.textContent = line === undefined ? '' : line;
    start.hidden = state !== 'ready';
    end.hidden = state !== 'ended';
  }

  // The first failure is the one worth reading; what follows from it is not.
  function fail(line) {
    if (body.dataset.state === 'failed') return;
    console.error(line);
    show('failed', line);
  }

  // Pacing. Scenes move things once per frame, so a frame on every refresh of
  // a 144 Hz display would run the motion 2.4 times too fast. Up to 85 Hz every
  // refresh runs a timeline frame; above, frames are due every 1/60 s from the
  // run's first refresh, and a refresh runs one when a frame it has not shown
  // is due (within a quarter refresh: timestamps jitter), so never two in one
  // refresh and, after a stall, the newest due frame rather than a burst of
  // the missed ones. A page slower than its display gets a frame per refresh
  // it manages either way.

  const PACED_HZ = 60;
  // 85 Hz displays measure a little either side of 85.
  const PACED_ABOVE_HZ = 86;
  const MEASURED_INTERVALS = 10;

  // The refresh interval (ms) from consecutive animation-frame timestamps: the
  // median interval, then the mean of those near it, so a late frame counts for
  // nothing and the browser's coarse clock averages out.
  function refreshInterval(timestamps) {
    const intervals = [];
    for (let i = 1; i < timestamps.length; ++i) intervals.push(timestamps[i] - timestamps[i - 1]);
    const sorted = intervals.slice().sort((a, b) => a - b);
    const median = sorted[sorted.length >> 1];
    const near = intervals.filter((interval) => Math.abs(interval - median) <= median / 10);
    const mean = near.reduce((sum, interval) => sum + interval, 0) / near.length;
    return mean > 0 ? mean : 1000 / PACED_HZ;  // a clock that stood still says nothing
  }

  // Decides, refresh by refresh, whether a timeline frame runs; refresh(t)
  // takes the animation frame's timestamp. frameRate is what a seek runs its
  // frames at: the rate they advance at afterwards.
  function createPacer(refreshMs, everyRefresh) {
    const paced = !everyRefresh && 1000 / refreshMs > PACED_ABOVE_HZ;
    const period = 1000 / PACED_HZ;
    const slack = refreshMs / 4;
    let origin = null;
    let shown = -1;
    return {
      paced,
      frameRate: paced ? [PACED_HZ, 1] : [Math.round(1e6 / refreshMs), 1000],
      refresh(timestamp) {
        if (!paced) return true;
        if (origin === null) origin = timestamp;
        const due = Math.floor((timestamp - origin + slack) / period);
        if (due <= shown) return false;
        shown = due;
        return true;
      },
    };
  }

  const everyRefresh = params.has('every-refresh');
  let refreshMs = null;
  let running = null;  // the pacer of the run in progress
  let gl = null;
  let soundRate = 0;  // the music's, for the start click

  // While the page waits for its click nothing else runs, so the animation
  // frames come at the display's own refresh.
  function measureRefresh() {
    return new Promise((resolve) => {
      const stamps = [];
      function stamp(timestamp) {
        stamps.push(timestamp);
        if (stamps.length > MEASURED_INTERVALS) resolve(refreshInterval(stamps));
        else requestAnimationFrame(stamp);
      }
      requestAnimationFrame(stamp);
    });
  }

  function contextLost() {
    return gl !== null && gl.isContextLost();
  }

  function runFrames() {
    const pacer = createPacer(refreshMs || 1000 / PACED_HZ, everyRefresh);
    running = pacer;
    // The program's context, made before its first frame.
    gl = canvas.getContext('webgl2');
    function refresh(timestamp) {
      if (running !== pacer) return;
      if (contextLost()) {
        lose();
        return;
      }
      if (pacer.refresh(timestamp)) {
        ++page.timelineFrames;
        if (!Module._afterglow_frame()) {
          if (running === pacer) running = null;
          return;
        }
      }
      requestAnimationFrame(refresh);
    }
    requestAnimationFrame(refresh);
  }

  // Sound. The music plays from its decoded samples in an AudioBufferSourceNode,
  // which the audio thread feeds by itself: the long first frames on the main
  // thread cannot starve it, as they did SDL's ScriptProcessorNode. The
  // program decides what plays; its clips arrive once, as float samples.
  const sound = {
    context: null,
    silent: false,
    clips: [],
    playing: new Set(),

    // Says once that there is no sound; the demo plays on without it.
    goSilent(error) {
      if (!this.silent) {
        console.warn('afterglow: no audio output (' + error.message +
                     '); playing on without sound');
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
      if (this.context && this.context.state === 'suspended') this.context.resume();
      return this.context;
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
    },
  };

  // A lost WebGL context leaves a black canvas: say so as any failure does and
  // stop the frames and the music. The program's textures went with it, so
  // once the context is back, playing again means loading the page again.
  function lose() {
    running = null;
    sound.stopAll();
    fail('afterglow: the WebGL context was lost');
  }

  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();  // asks for the context back
    lose();
  });
  canvas.addEventListener('webglcontextrestored', () => {
    reload.hidden = false;
    reload.focus();
  });
  reload.addEventListener('click', () => location.reload());

  const page = {
    showStart(rate) {
      soundRate = rate;
      measureRefresh().then((measured) => {
        refreshMs = measured;
        if (body.dataset.state !== 'loading') return;
        show('ready');
        start.focus();
      });
    },
    showPlaying() { show('playing'); canvas.focus(); },
    showEnd() { show('ended'); document.getElementById('again').focus(); },
    showFailure: fail,
    runFrames,
    // [num, den]: what the program's seek reads as the frame rate.
    frameRate() {
      return refreshMs === null ? [PACED_HZ, 1] : createPacer(refreshMs, everyRefresh).frameRate;
    },
    sound,
    // For tests: the pacing rule, and how many timeline frames have run.
    pacing: { refreshInterval, createPacer, MEASURED_INTERVALS },
    timelineFrames: 0,
  };

  start.addEventListener('click', () => {
    sound.open(soundRate);
    Module._afterglow_start();
  });
  document.getElementById('again').addEventListener('click', () => Module._afterglow_play_again());

  // A missing file is left out; the program names it when it tries to load it.
  async function fetchData() {
    const list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    const names = (await list.text()).split('\n').filter((name) => name.length > 0);
    Module.FS.mkdir('/data');
    await Promise.all(names.map(async (name) => {
      const response = await fetch('data/' + name);
      if (!response.ok) return;
      const bytes = new Uint8Array(await response.arrayBuffer());
      Module.FS.writeFile('/data/' + name, bytes);
    }));
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('afterglow: this browser offers no WebGL2');
    return;
  }

  const startArguments = [];
  const seconds = params.get('start');
  if (seconds !== null) startArguments.push('--start', seconds);

  window.Module = {
    canvas,
    afterglowPage: page,
    arguments: startArguments,
    preRun: [() => {
      Module.addRunDependency('data');
      fetchData().then(
        () => Module.removeRunDependency('data'),
        (error) => fail('afterglow: ' + error.message));
    }],
    print: (line) => console.log(line),
    // The program's failures reach the console through showFailure; what else
    // it prints there (the GL emulation's notices) is a warning.
    printErr: (line) => console.warn(line),
    onAbort: (what) => fail('afterglow: stopped (' + what + ')'),
  };

  const script = document.createElement('script');
  script.src = 'afterglow.js';
  script.onerror = () => fail('afterglow: afterglow.js could not be loaded');
  document.body.appendChild(script);
})();

// The page around the program: fetches data/ into the program's file system,
// shows the start button, the end screen and any failure line, runs the
// timeline's frames at the display's pace, plays the music and draws the
// transport bar over the picture.
'use strict';

(function () {
  const body = document.body;
  const status = document.getElementById('status');
  const start = document.getElementById('start');
  const end = document.getElementById('end');
  const reload = document.getElementById('reload');
  const canvas = document.getElementById('canvas');
  const keys = document.getElementById('keys');
  const params = new URLSearchParams(location.search);

  function show(state, line) {
    body.dataset.state = state;
    status.hidden = line === undefined;
    status.textContent = line === undefined ? '' : line;
    start.hidden = state !== 'ready';
    keys.hidden = state !== 'ready';
    end.hidden = state !== 'ended';
    transport.refresh();
  }

  function playing() {
    return body.dataset.state === 'playing';
  }

  // The transport bar. The program hands it what it shows whenever that
  // changes (backend_web.cpp); the page draws it only while it shows: for
  // BAR_MS after a viewer's key, a mouse movement or a tap, while the mouse is
  // on it or drags it, and all the time while paused. It is an element over
  // the canvas, never part of the picture.
  const BAR_MS = 2000;
  const SEEK_EVERY_MS = 100;
  const bar = {
    element: document.getElementById('transport'),
    track: document.getElementById('track'),
    played: document.getElementById('played'),
    cutMarks: document.getElementById('cuts'),
    time: document.getElementById('time'),
    length: document.getElementById('length'),
    scene: document.getElementById('scene'),
    pausedSign: document.getElementById('paused-sign'),
    loopSign: document.getElementById('loop-sign'),
  };

  function minutesAndSeconds(ms) {
    const seconds = Math.floor(Math.max(ms, 0) / 1000);
    return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  const transport = {
    view: { positionMs: 0, lengthMs: 0, scene: 0, paused: false, looping: false },
    cuts: [],
    shown: false,
    until: 0,
    timer: 0,
    hovered: false,
    drag: null,  // { pointer, fraction, sent, sentAt, timer } while the track is held
    drawn: { fraction: null, cuts: null, cutsLength: null },

    update(positionMs, lengthMs, scene, paused, looping) {
      const view = this.view;
      const wasPaused = view.paused;
      view.positionMs = positionMs;
      view.lengthMs = lengthMs;
      view.scene = scene;
      view.paused = Boolean(paused);
      view.looping = Boolean(looping);
      if (this.shown || view.paused !== wasPaused) this.refresh();
    },

    setCuts(cuts) {
      this.cuts = Array.from(cuts);
      if (this.shown) this.draw();
    },

    // A viewer's key, mouse movement or tap.
    poke() {
      this.until = performance.now() + BAR_MS;
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.refresh(), BAR_MS + 1);
      this.refresh();
    },

    refresh() {
      if (!playing()) this.hovered = false;  // the bar went from under the mouse
      const wanted = playing() && (this.view.paused || this.hovered || this.drag !== null ||
                                   performance.now() < this.until);
      if (wanted !== this.shown) {
        this.shown = wanted;
        bar.element.hidden = !wanted;
        body.classList.toggle('bar-shown', wanted);
      }
      if (wanted) this.draw();
    },

    draw() {
      const view = this.view;
      const length = view.lengthMs;
      const position = this.drag ? this.drag.fraction * length : view.positionMs;
      const fraction = length > 0 ? Math.min(Math.max(position / length, 0), 1) : 0;
      const drawn = this.drawn;
      if (drawn.fraction !== fraction) {
        bar.played.style.transform = 'scaleX(' + fraction + ')';
        drawn.fraction = fraction;
      }
      if (drawn.cuts !== this.cuts || drawn.cutsLength !== length) {
        const marks = length > 0 ? this.cuts : [];
        bar.cutMarks.replaceChildren(...marks.map((cut) => {
          const mark = document.createElement('div');
          mark.style.left = (100 * cut / length) + '%';
          return mark;
        }));
        drawn.cuts = this.cuts;
        drawn.cutsLength = length;
      }
      setText(bar.time, minutesAndSeconds(position));
      setText(bar.length, minutesAndSeconds(length));
      setText(bar.scene, String(view.scene));
      if (bar.pausedSign.hidden === view.paused) bar.pausedSign.hidden = !view.paused;
      if (bar.loopSign.hidden === view.looping) bar.loopSign.hidden = !view.looping;
    },
  };

  // Seeking on the track: a click seeks where it lands; a drag seeks at most
  // every SEEK_EVERY_MS on the way (each seek replays frames, which takes a
  // while) and where it is let go.
  function trackFraction(event) {
    const box = bar.track.getBoundingClientRect();
    return Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1);
  }

  function sendSeek(drag) {
    clearTimeout(drag.timer);
    if (drag.sent === drag.fraction) return;
    drag.sent = drag.fraction;
    drag.sentAt = performance.now();
    Module._afterglow_seek_fraction(drag.fraction);
  }

  bar.track.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary || !playing() || transport.drag) return;
    event.preventDefault();
    bar.track.setPointerCapture(event.pointerId);
    transport.drag = { pointer: event.pointerId, fraction: trackFraction(event), sent: null,
                       sentAt: -Infinity, timer: 0 };
    transport.poke();
  });
  bar.track.addEventListener('pointermove', (event) => {
    const drag = transport.drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    drag.fraction = trackFraction(event);
    const wait = drag.sentAt + SEEK_EVERY_MS - performance.now();
    clearTimeout(drag.timer);
    if (wait <= 0) sendSeek(drag);
    else drag.timer = setTimeout(() => sendSeek(drag), wait);
    transport.poke();
  });
  function letGo(event, seek) {
    const drag = transport.drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    if (seek) {
      drag.fraction = trackFraction(event);
      if (playing()) sendSeek(drag);
    }
    clearTimeout(drag.timer);
    transport.drag = null;
    transport.poke();
  }
  bar.track.addEventListener('pointerup', (event) => letGo(event, true));
  bar.track.addEventListener('pointercancel', (event) => letGo(event, false));

  // The mouse on the bar keeps it; a mouse movement anywhere shows it. Only a
  // real movement counts: browsers send moves at the same place when what is
  // under the pointer changes (the start button going away).
  bar.element.addEventListener('pointerenter', (event) => {
    if (event.pointerType === 'mouse') transport.hovered = true;
  });
  bar.element.addEventListener('pointerleave', (event) => {
    if (event.pointerType !== 'mouse') return;
    transport.hovered = false;
    transport.poke();
  });
  let mouseAt = null;
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType !== 'mouse') return;
    const at = event.clientX + ',' + event.clientY;
    const moved = mouseAt !== null && at !== mouseAt;
    mouseAt = at;
    if (moved && playing()) transport.poke();
  });

  // Touch: a tap on the picture shows the bar, or, with the bar shown when the
  // finger came down, pauses or resumes. A finger that moves or stays is no
  // tap, timed by the events' own stamps: a long frame delays their handling.
  const TAP_SLOP_PX = 16;
  const TAP_MS = 500;
  let tap = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' || !event.isPrimary) return;
    tap = { pointer: event.pointerId, x: event.clientX, y: event.clientY, at: event.timeStamp,
            barShown: transport.shown };
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!tap || event.pointerId !== tap.pointer) return;
    const isTap = Math.hypot(event.clientX - tap.x, event.clientY - tap.y) < TAP_SLOP_PX &&
                  event.timeStamp - tap.at < TAP_MS;
    const barShown = tap.barShown;
    tap = null;
    if (!isTap || !playing()) return;
    if (barShown) Module._afterglow_toggle_pause();
    transport.poke();
  });
  canvas.addEventListener('pointercancel', () => { tap = null; });

  // The viewer's keys, which the program reads through SDL (backend_web.cpp):
  // here they are kept from the browser (scrolling, a focused button) and show
  // the bar. Which keys are the viewer's and which act again while held is the
  // program's key table, asked by keyCode as SDL matches them. F is the
  // page's own: full screen needs the key's gesture.
  const KEY_F = 70;
  const ONCE = 1, REPEATING = 2;

  function viewerKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return 0;
    if (event.keyCode === KEY_F) return ONCE;
    return Module._afterglow_viewer_key(
        event.keyCode, event.location === KeyboardEvent.DOM_KEY_LOCATION_NUMPAD ? 1 : 0);
  }

  function toggleFullScreen() {
    const root = document.documentElement;
    if (!root.requestFullscreen) return;
    const done = document.fullscreenElement ? document.exitFullscreen() : root.requestFullscreen();
    done.catch((error) => console.warn('afterglow: no full screen (' + error.message + ')'));
  }

  // On the window and capturing, so this runs before SDL's own listener.
  window.addEventListener('keydown', (event) => {
    // Before and after the run keys belong to the page (Space on the start
    // button is no pause).
    if (!playing()) {
      event.stopImmediatePropagation();
      return;
    }
    // In the browser's full screen the first Escape only leaves it.
    if (event.key === 'Escape' && document.fullscreenElement) {
      event.stopImmediatePropagation();
      document.exitFullscreen().catch(() => {});
      return;
    }
    const kind = viewerKey(event);
    if (!kind) return;
    event.preventDefault();
    if (event.repeat && kind !== REPEATING) {
      event.stopImmediatePropagation();
      return;
    }
    if (event.keyCode === KEY_F) toggleFullScreen();
    transport.poke();
  }, true);

  // The first failure is the one worth reading; what follows from it is not.
  function fail(line) {
    if (body.dataset.state === 'failed') return;
    console.error(line);
    show('failed', line);
  }

  // Pacing. How many refreshes a timeline frame takes is the program's rule
  // (backends/sdl/refresh_pacing.h, the window's too), asked with the refresh
  // measured here and how far off that measure may be. Paced, frames are due
  // every period from the run's first refresh, and a refresh runs one when a
  // frame it has not shown is due (within a quarter refresh: timestamps
  // jitter), so never two in one refresh and, after a stall, the newest due
  // frame rather than a burst of the missed ones. A page slower than its
  // display gets a frame per refresh it manages either way.

  const DEFAULT_HZ = 60;
  const MEASURED_INTERVALS = 10;

  // The refresh from consecutive animation-frame timestamps: the median
  // interval, then the mean of those near it, so a late frame counts for
  // nothing and the browser's coarse clock averages out. The mean is off by
  // no more than the farthest interval kept strays from it.
  function refreshInterval(timestamps) {
    const intervals = [];
    for (let i = 1; i < timestamps.length; ++i) intervals.push(timestamps[i] - timestamps[i - 1]);
    const sorted = intervals.slice().sort((a, b) => a - b);
    const median = sorted[sorted.length >> 1];
    const near = intervals.filter((interval) => Math.abs(interval - median) <= median / 10);
    const ms = near.reduce((sum, interval) => sum + interval, 0) / near.length;
    // A clock that stood still says nothing.
    if (!(ms > 0)) return { ms: 1000 / DEFAULT_HZ, uncertaintyHz: 0 };
    const stray = Math.max(...near.map((interval) => Math.abs(interval - ms)));
    return { ms, uncertaintyHz: stray < ms ? 1000 / (ms - stray) - 1000 / ms : Infinity };
  }

  // [fps numerator, denominator, least and most refreshes a frame is shown for].
  function pacingRule(refresh, everyRefresh) {
    return [0, 1, 2, 3].map((field) => Module._afterglow_pacing(
        1000 / refresh.ms, refresh.uncertaintyHz, everyRefresh ? 1 : 0, field));
  }

  // Decides, refresh by refresh, whether a timeline frame runs; refresh(t)
  // takes the animation frame's timestamp. frameRate is what a seek runs its
  // frames at: the rate they advance at afterwards.
  function createPacer(refresh, everyRefresh) {
    const [num, den, least, most] = pacingRule(refresh, everyRefresh);
    const paced = most > 1;
    const period = 1000 * den / num;
    const slack = refresh.ms / 4;
    let origin = null;
    let shown = -1;
    return {
      paced,
      frameRate: [num, den],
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
  let measured = null;  // { ms, uncertaintyHz } of the display's refresh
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
    const pacer = createPacer(measured || { ms: 1000 / DEFAULT_HZ, uncertaintyHz: 0 }, everyRefresh);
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
    frozen: false,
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
      measureRefresh().then((refresh) => {
        measured = refresh;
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
      return measured === null ? [DEFAULT_HZ, 1] : createPacer(measured, everyRefresh).frameRate;
    },
    sound,
    transport,
    // For tests: the pacing rule, and how many timeline frames have run.
    pacing: { refreshInterval, createPacer, MEASURED_INTERVALS },
    timelineFrames: 0,
  };

  start.addEventListener('click', () => {
    sound.open(soundRate);
    Module._afterglow_start();
  });
  document.getElementById('again').addEventListener('click', () => Module._afterglow_play_again());

  // Loading progress in the status line, at most every PROGRESS_MS and at the end.
  const PROGRESS_MS = 100;
  const progress = { fetched: 0, total: 0, shownAt: -Infinity };

  function showProgress(done) {
    const now = performance.now();
    if (body.dataset.state !== 'loading' || (!done && now - progress.shownAt < PROGRESS_MS)) return;
    progress.shownAt = now;
    const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
    // A compressed transfer may bring more bytes than its length said.
    const total = progress.total;
    status.textContent = total > 0
      ? 'loading ' + megabytes(Math.min(progress.fetched, total)) + ' of ' + megabytes(total) + ' MB'
      : 'loading ' + megabytes(progress.fetched) + ' MB';
  }

  async function readCounting(response) {
    if (!response.body) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      progress.fetched += bytes.length;
      showProgress(false);
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      progress.fetched += value.length;
      showProgress(false);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // A missing file is left out; the program names it when it tries to load it.
  async function fetchData() {
    const list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    const names = (await list.text()).split('\n').filter((name) => name.length > 0);
    Module.FS.mkdir('/data');
    // Every size is known once all the headers are in; without one, the line
    // says what has come so far.
    const responses = await Promise.all(names.map((name) => fetch('data/' + name)));
    const found = responses.filter((response) => response.ok);
    const sizes = found.map((response) => Number(response.headers.get('Content-Length')));
    progress.total = sizes.every((size) => size > 0) ? sizes.reduce((a, b) => a + b, 0) : 0;
    await Promise.all(names.map(async (name, i) => {
      if (!responses[i].ok) return;
      Module.FS.writeFile('/data/' + name, await readCounting(responses[i]));
    }));
    showProgress(true);
  }

  // The program decodes the music before it offers the start button, holding
  // the page meanwhile: the line goes up first, and is painted.
  function sayDecoding() {
    if (body.dataset.state === 'loading') status.textContent = 'decoding the music…';
    return new Promise((resolve) => {
      requestAnimationFrame(() => setTimeout(resolve, 0));
      setTimeout(resolve, 100);  // a hidden page has no animation frames
    });
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('afterglow: this browser offers no WebGL2');
    return;
  }

  const startArguments = [];
  const seconds = params.get('start');
  if (seconds !== null) startArguments.push('--start', seconds);
  if (params.has('loop')) startArguments.push('--loop');

  window.Module = {
    canvas,
    afterglowPage: page,
    arguments: startArguments,
    preRun: [() => {
      Module.addRunDependency('data');
      fetchData().then(sayDecoding).then(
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

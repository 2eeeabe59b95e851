// The transport bar. The program hands it what it shows whenever that changes
// (backend_web.cpp); the page draws it only while it shows: for BAR_MS after
// a viewer's key, a mouse movement or a tap, while the mouse is on it, drags
// it or the keyboard's focus is in it, and all the time while paused. It is
// an element over the canvas, never part of the picture. A click on the track
// seeks where it lands; a drag seeks at most every SEEK_EVERY_MS on the way
// (each seek replays frames, which takes a while) and where it is let go.
// For assistive technology the track is a slider and pause a toggle button,
// both kept up to date and in the page while the bar is out of sight (only
// the whole seconds: they are read, not watched).
import { playing, onChange } from './screens.js';

const BAR_MS = 2000;
const SEEK_EVERY_MS = 100;
const body = document.body;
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
  dimSign: document.getElementById('dim-sign'),
  pause: document.getElementById('pause'),
};
const PAUSE_GLYPH = { false: '❚❚', true: '▶' };
const pauseListeners = [];
const viewListeners = [];

function minutesAndSeconds(ms) {
  const seconds = Math.floor(Math.max(ms, 0) / 1000);
  return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
}

function setText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

function setAttribute(element, name, value) {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}

export const transport = {
  view: { positionMs: 0, lengthMs: 0, scene: 0, paused: false, looping: false, dimmed: false },
  cuts: [],
  shown: false,
  until: 0,
  timer: 0,
  hovered: false,
  focused: false,  // the keyboard's focus in the bar
  drag: null,  // { pointer, fraction, sent, sentAt, timer } while the track is held
  drawn: { fraction: null, cuts: null, cutsLength: null },

  update(positionMs, lengthMs, scene, paused, looping, dimmed) {
    const view = this.view;
    const wasPaused = view.paused;
    view.positionMs = positionMs;
    view.lengthMs = lengthMs;
    view.scene = scene;
    view.paused = Boolean(paused);
    view.looping = Boolean(looping);
    view.dimmed = Boolean(dimmed);
    this.describe();
    if (this.shown || view.paused !== wasPaused) this.refresh();
    if (view.paused !== wasPaused) for (const listener of pauseListeners) listener(view.paused);
    for (const listener of viewListeners) listener(view);
  },

  onPauseChange(listener) {
    pauseListeners.push(listener);
  },

  // Every view the program hands over, a frame's worth at a time while playing.
  onView(listener) {
    viewListeners.push(listener);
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
    const wanted = playing() && (this.view.paused || this.hovered || this.focused ||
                                 this.drag !== null || performance.now() < this.until);
    if (bar.element.hidden === playing()) bar.element.hidden = !playing();
    if (wanted !== this.shown) {
      this.shown = wanted;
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
    if (bar.dimSign.hidden === view.dimmed) bar.dimSign.hidden = !view.dimmed;
  },

  // What the slider and the pause button say, shown or not.
  describe() {
    const view = this.view;
    const seconds = Math.floor(Math.max(view.positionMs, 0) / 1000);
    const length = Math.floor(Math.max(view.lengthMs, 0) / 1000);
    setAttribute(bar.track, 'aria-valuemax', String(length));
    setAttribute(bar.track, 'aria-valuenow', String(Math.min(seconds, length)));
    setAttribute(bar.track, 'aria-valuetext', minutesAndSeconds(view.positionMs) + ' of ' +
                 minutesAndSeconds(view.lengthMs) + ', scene ' + view.scene);
    setAttribute(bar.pause, 'aria-pressed', String(view.paused));
    setText(bar.pause.firstElementChild, PAUSE_GLYPH[view.paused]);
  },
};

onChange(() => transport.refresh());

bar.pause.addEventListener('click', () => {
  if (!playing()) return;
  Module._afterglow_toggle_pause();
  transport.poke();
});

// Focus brought by the keyboard keeps the bar in sight; a click's does not.
function followFocus() {
  const focused = bar.element.contains(document.activeElement) &&
                  document.activeElement.matches(':focus-visible');
  if (focused === transport.focused) return;
  transport.focused = focused;
  transport.poke();
}
bar.element.addEventListener('focusin', followFocus);
bar.element.addEventListener('focusout', () => setTimeout(followFocus));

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

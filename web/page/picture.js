// Taps and clicks on the picture. A tap shows the bar, or, with the bar shown
// when the finger came down, pauses or resumes; a click pauses or resumes.
// Two in quick succession at one place, taps or clicks, toggle full screen,
// so a pause waits until a second can no longer come: a double never pauses
// (and a second handled late, by the events' own stamps, undoes the pause).
// A finger that moves or stays is no tap, timed by the events' own stamps: a
// long frame delays their handling.
import { playing } from './screens.js';
import { transport } from './transport.js';
import { toggleFullScreen } from './fullscreen.js';

const TAP_SLOP_PX = 16;
const TAP_MS = 500;
// The longest usual double-click time (Windows' default).
const DOUBLE_MS = 500;
const DOUBLE_SLOP_PX = 40;
const canvas = document.getElementById('canvas');
let down = null;  // the pointer on the picture
let last = null;  // the last tap or click, while a second may follow it

canvas.addEventListener('pointerdown', (event) => {
  if (!event.isPrimary || (event.pointerType === 'mouse' && event.button !== 0)) return;
  down = { pointer: event.pointerId, x: event.clientX, y: event.clientY, at: event.timeStamp,
           barShown: transport.shown };
});

canvas.addEventListener('pointerup', (event) => {
  if (!down || event.pointerId !== down.pointer) return;
  const tap = down;
  down = null;
  if (Math.hypot(event.clientX - tap.x, event.clientY - tap.y) >= TAP_SLOP_PX ||
      event.timeStamp - tap.at >= TAP_MS || !playing()) {
    return;
  }
  const second = last !== null && event.pointerType === last.type &&
                 event.timeStamp - last.at < DOUBLE_MS &&
                 Math.hypot(event.clientX - last.x, event.clientY - last.y) < DOUBLE_SLOP_PX;
  if (last !== null) clearTimeout(last.timer);
  // On a busy page the first's pause may have come before the second was
  // handled: a double still never pauses.
  if (second && last.paused && playing()) Module._afterglow_toggle_pause();
  last = null;
  if (second) {
    toggleFullScreen();
  } else {
    const pauses = event.pointerType === 'mouse' || tap.barShown;
    last = { type: event.pointerType, x: event.clientX, y: event.clientY, at: event.timeStamp,
             timer: pauses ? setTimeout(pauseNow, DOUBLE_MS) : 0 };
  }
  transport.poke();
});

canvas.addEventListener('pointercancel', () => { down = null; });

function pauseNow() {
  if (!playing()) return;
  last.paused = true;
  Module._afterglow_toggle_pause();
  transport.poke();
}

// Touch: a tap on the picture shows the bar, or, with the bar shown when the
// finger came down, pauses or resumes. A finger that moves or stays is no
// tap, timed by the events' own stamps: a long frame delays their handling.
import { playing } from './screens.js';
import { transport } from './transport.js';

const TAP_SLOP_PX = 16;
const TAP_MS = 500;
const canvas = document.getElementById('canvas');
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

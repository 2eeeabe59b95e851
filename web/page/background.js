// Out of sight or out of step, the run pauses, as Space pauses it, rather
// than letting picture and music part: a hidden page gets no frames while its
// music would play on, and a phone freezes a page in the background, sound
// and all. The viewer comes back to the bar and resumes. A stalled sound (the
// system's suspension, a lost output) pauses the run with its music to be
// started again from the clock's sample, the picture's.
import { playing } from './screens.js';
import { sound } from './sound.js';

// The program ignores a pause of a run already paused.
function pause(musicLost) {
  if (playing()) Module._afterglow_pause(musicLost ? 1 : 0);
}

document.addEventListener('visibilitychange', () => {
  if (document.hidden) pause(false);
});
// A browser may freeze a page in sight, too.
document.addEventListener('freeze', () => pause(false));
sound.stalled = () => pause(true);

// Before each frame: the sound's clock against the page's.
export function watchSound() {
  if (sound.outOfStep()) pause(true);
}

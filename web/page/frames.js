// The run's frames, one per refresh the pacer lets through, until the program
// says the run is over. A lost WebGL context leaves a black canvas: it is said
// as any failure is, and the frames and the music stop. The program's
// textures went with it, so once the context is back, playing again means
// loading the page again.
import { fail } from './screens.js';
import { createPacer, DEFAULT_REFRESH } from './pacing.js';
import { sound } from './sound.js';
import { watchSound } from './background.js';

const canvas = document.getElementById('canvas');
const reload = document.getElementById('reload');
let running = null;  // the pacer of the run in progress
let gl = null;

export const counts = { timelineFrames: 0 };

function lose() {
  running = null;
  sound.stopAll();
  fail('afterglow: the WebGL context was lost');
}

export function runFrames(refresh, everyRefresh) {
  const pacer = createPacer(refresh || DEFAULT_REFRESH, everyRefresh);
  running = pacer;
  // The program's context, made before its first frame.
  gl = canvas.getContext('webgl2');
  function frame(timestamp) {
    if (running !== pacer) return;
    if (gl !== null && gl.isContextLost()) {
      lose();
      return;
    }
    if (pacer.refresh(timestamp)) {
      watchSound();
      ++counts.timelineFrames;
      if (!Module._afterglow_frame()) {
        if (running === pacer) running = null;
        return;
      }
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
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

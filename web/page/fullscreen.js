// Full screen, from F, the bar's button, or a double tap or click on the
// picture: the whole page, so the bar stays over the picture. On a phone it
// asks for landscape too, where the picture fills the screen; a browser that
// will not turn the screen leaves it as it is.
import { transport } from './transport.js';

const button = document.getElementById('full-screen');
const coarse = window.matchMedia('(pointer: coarse)');

function turnToLandscape() {
  if (!coarse.matches || !screen.orientation || !screen.orientation.lock) return;
  screen.orientation.lock('landscape').catch((error) => {
    console.info('afterglow: the screen stays as it is (' + error.message + ')');
  });
}

export function toggleFullScreen() {
  const root = document.documentElement;
  if (!root.requestFullscreen) return;
  const done = document.fullscreenElement ? document.exitFullscreen()
                                          : root.requestFullscreen().then(turnToLandscape);
  done.catch((error) => console.warn('afterglow: no full screen (' + error.message + ')'));
}

// A browser without full screen for a page (an iPhone's) shows no button.
button.hidden = !document.fullscreenEnabled;
document.addEventListener('fullscreenchange', () => {
  button.setAttribute('aria-pressed', String(document.fullscreenElement !== null));
});
button.addEventListener('click', () => {
  toggleFullScreen();
  transport.poke();
});

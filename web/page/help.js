// The key list (the gestures, on a touch screen) over the picture while the
// run is on screen, from ? or H or the bar's button; the next key or click
// closes it. The run goes on beneath it as it was, playing or paused:
// reading the keys is no request to pause.
import { playing, onChange } from './screens.js';
import { transport } from './transport.js';

const body = document.body;
const keys = document.getElementById('keys');
const gestures = document.getElementById('gestures');
const overlay = document.getElementById('overlay');
const button = document.getElementById('help');
const touch = window.matchMedia('(pointer: coarse)').matches;

export function helpShown() {
  return body.classList.contains('help-shown');
}

export function showHelp(shown) {
  if (shown && !playing()) return;
  if (shown === helpShown()) return;
  body.classList.toggle('help-shown', shown);
  keys.hidden = !shown || touch;
  gestures.hidden = !shown || !touch;
  button.setAttribute('aria-expanded', String(shown));
}

// Whether a key asks for the list.
export function asksForHelp(event) {
  return !event.ctrlKey && !event.altKey && !event.metaKey &&
         (event.key === '?' || event.key === 'h' || event.key === 'H');
}

if (touch) button.setAttribute('aria-label', 'gestures');
// Another screen's own list, or none.
onChange((next) => {
  if (next === 'playing' || !helpShown()) return;
  body.classList.remove('help-shown');
  button.setAttribute('aria-expanded', 'false');
});
overlay.addEventListener('pointerdown', (event) => {
  if (!helpShown()) return;
  event.preventDefault();
  showHelp(false);
});
button.addEventListener('click', () => {
  showHelp(!helpShown());
  transport.poke();
});

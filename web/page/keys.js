// The viewer's keys, which the program reads on the window itself
// (backend_web.cpp): here they are kept from the browser (scrolling, a focused
// button) and show the bar. Which keys are the viewer's and which act again
// while held is the program's key table, asked by keyCode. F is the page's
// own: full screen needs the key's gesture, and so are ? and H, the key list,
// which takes the next key to close. Before and after the run keys belong to
// the page (Space on the start button is no pause).
import { playing } from './screens.js';
import { transport } from './transport.js';
import { toggleFullScreen } from './fullscreen.js';
import { helpShown, showHelp, asksForHelp } from './help.js';

const KEY_F = 70;
const ONCE = 1, REPEATING = 2;
// Held on the way to another key (Shift for ?): no key of their own.
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph']);

function viewerKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return 0;
  if (event.keyCode === KEY_F) return ONCE;
  return Module._afterglow_viewer_key(
      event.keyCode, event.location === KeyboardEvent.DOM_KEY_LOCATION_NUMPAD ? 1 : 0);
}

// On the window and capturing, so this runs before the program's listener.
window.addEventListener('keydown', (event) => {
  if (!playing()) {
    event.stopImmediatePropagation();
    return;
  }
  if ((helpShown() && !MODIFIERS.has(event.key)) || asksForHelp(event)) {
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!event.repeat) showHelp(!helpShown());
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

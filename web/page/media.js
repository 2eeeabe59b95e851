// The browser's media controls: a phone's lock screen and notification, a
// headset's button, a keyboard's media keys. Each action does what its key
// does: 5 s as the arrows, the scenes as Page Up and Page Down, a time as a
// click on the bar. The artwork is the manifest's icons, made from the
// demo's own pictures. The browser works out the position from the last one
// it was given, so that is given again only when the run leaves that line (a
// jump, a step, a pause, a resume), not every frame.
import { playing, onChange } from './screens.js';
import { transport } from './transport.js';

const SKIP_MS = 5000;
// A frame or two late on a busy machine is still on the line.
const DRIFT_MS = 250;
const media = navigator.mediaSession;
let told = null;  // { positionMs, paused, at } last given to the browser

function tell(view) {
  const state = !playing() ? 'none' : view.paused ? 'paused' : 'playing';
  if (media.playbackState !== state) media.playbackState = state;
  if (!playing() || view.lengthMs <= 0) {
    told = null;
    return;
  }
  const now = performance.now();
  if (told !== null && told.paused === view.paused) {
    const expected = told.positionMs + (view.paused ? 0 : now - told.at);
    if (Math.abs(view.positionMs - expected) <= DRIFT_MS &&
        (!view.paused || view.positionMs === told.positionMs)) {
      return;
    }
  }
  told = { positionMs: view.positionMs, paused: view.paused, at: now };
  media.setPositionState({
    duration: view.lengthMs / 1000,
    position: Math.min(Math.max(view.positionMs, 0), view.lengthMs) / 1000,
    playbackRate: 1,
  });
}

// What a key does, only while the run is on screen.
function act(command) {
  return (details) => {
    if (!playing()) return;
    command(details);
    transport.poke();
  };
}

function setArtwork() {
  return fetch('manifest.webmanifest').then((response) => {
    if (!response.ok) throw new Error('manifest.webmanifest: ' + response.status);
    return response.json();
  }).then((manifest) => {
    media.metadata = new MediaMetadata({ title: manifest.name, artist: manifest.name,
                                         album: manifest.description, artwork: manifest.icons });
  });
}

if (media) {
  media.metadata = new MediaMetadata({ title: 'afterglow', artist: 'afterglow' });
  setArtwork().catch((error) => console.warn('afterglow: no artwork for the media controls (' +
                                             error.message + ')'));
  const handlers = {
    play: act(() => { if (transport.view.paused) Module._afterglow_toggle_pause(); }),
    pause: act(() => { if (!transport.view.paused) Module._afterglow_toggle_pause(); }),
    seekbackward: act(() => Module._afterglow_jump_by(-SKIP_MS)),
    seekforward: act(() => Module._afterglow_jump_by(SKIP_MS)),
    seekto: act((details) => {
      const length = transport.view.lengthMs;
      if (length > 0) Module._afterglow_seek_fraction(details.seekTime * 1000 / length);
    }),
    previoustrack: act(() => Module._afterglow_scene_step(0)),
    nexttrack: act(() => Module._afterglow_scene_step(1)),
  };
  for (const [action, handler] of Object.entries(handlers)) {
    try {
      media.setActionHandler(action, handler);
    } catch (error) {
      // An action this browser does not know: its control is simply not offered.
    }
  }
  transport.onView(tell);
  onChange(() => tell(transport.view));
}

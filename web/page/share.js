// A link to the frame on screen: this address with ?start= at the frame's
// time to the millisecond, which the program lands on frame for frame (the
// dimming and the loop kept, as they change the pictures). A phone's share
// sheet where the browser has one, else the clipboard, said for a moment.
import { transport } from './transport.js';

const SAID_MS = 2000;
const button = document.getElementById('share');
const said = document.getElementById('shared');
let unsay = 0;

export function frameLink(view) {
  const address = new URL(location.href);
  const params = address.searchParams;
  for (const name of ['start', 'loop', 'dim-flashes']) params.delete(name);
  const flags = (view.looping ? '&loop' : '') + (view.dimmed ? '&dim-flashes' : '');
  const rest = params.toString();
  address.search = '?start=' + String(Math.max(view.positionMs, 0) / 1000) + flags +
                   (rest ? '&' + rest : '');
  return address.href;
}

function say(line) {
  said.textContent = line;
  clearTimeout(unsay);
  unsay = setTimeout(() => { said.textContent = ''; }, SAID_MS);
}

function share() {
  const link = frameLink(transport.view);
  if (navigator.share) {
    navigator.share({ title: document.title, url: link }).catch((error) => {
      if (error.name !== 'AbortError') console.warn('afterglow: not shared (' + error.message + ')');
    });
    return;
  }
  const copied = navigator.clipboard ? navigator.clipboard.writeText(link)
                                     : Promise.reject(new Error('no clipboard'));
  copied.then(() => say('link copied'), (error) => {
    console.warn('afterglow: the link was not copied (' + error.message + ')');
    say(link);
  });
}

if (navigator.share) button.setAttribute('aria-label', 'share a link to this frame');
button.addEventListener('click', () => {
  share();
  transport.poke();
});

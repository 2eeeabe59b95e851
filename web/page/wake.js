// The screen kept awake while the run plays: a phone dims after a minute
// without a touch, and the touch that wakes it would only show the bar. The
// lock is let go when the run pauses or ends; the browser lets it go when the
// page is hidden, so it is asked for again whenever the run plays in sight.
// Without it the demo plays on, said once on the console.
import { playing, onChange } from './screens.js';
import { transport } from './transport.js';

let sentinel = null;
let asking = false;
let said = false;

function sayOnce(why) {
  if (!said) console.warn('afterglow: the screen may dim while playing (' + why + ')');
  said = true;
}

function wanted() {
  return playing() && !transport.view.paused && document.visibilityState === 'visible';
}

function follow() {
  if (wanted() && sentinel === null && !asking) {
    if (!navigator.wakeLock) {
      sayOnce('this browser offers no screen wake lock');
      return;
    }
    asking = true;
    navigator.wakeLock.request('screen').then((lock) => {
      asking = false;
      sentinel = lock;
      lock.addEventListener('release', () => {
        if (sentinel === lock) sentinel = null;
      });
      follow();  // paused or hidden while it was asked for
    }, (error) => {
      asking = false;
      sayOnce('no screen wake lock: ' + error.message);
    });
  } else if (!wanted() && sentinel !== null) {
    const lock = sentinel;
    sentinel = null;
    lock.release().catch(() => {});
  }
}

onChange(follow);
transport.onPauseChange(follow);
document.addEventListener('visibilitychange', follow);

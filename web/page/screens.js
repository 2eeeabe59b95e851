// The page's screens: loading, the start button, playing, the end screen, a
// failure line and a refused address, one at a time (body's data-state).
// Others follow the changes through onChange. The flash warning and its
// switch are there from the first paint, beside the loading line: what a
// viewer must read before the first frame. A finger gets the gestures
// instead of the keys.

const body = document.body;
const status = document.getElementById('status');
const start = document.getElementById('start');
const end = document.getElementById('end');
const keys = document.getElementById('keys');
const gestures = document.getElementById('gestures');
const dimSwitch = document.getElementById('dim-switch');
const fromStart = document.getElementById('from-start');
const listeners = [];
const touch = window.matchMedia('(pointer: coarse)').matches;

if (touch) start.textContent = 'tap to start';

export function state() {
  return body.dataset.state;
}

export function playing() {
  return state() === 'playing';
}

export function onChange(listener) {
  listeners.push(listener);
}

export function show(next, line) {
  body.dataset.state = next;
  status.hidden = line === undefined;
  status.textContent = line === undefined ? '' : line;
  start.hidden = next !== 'ready';
  keys.hidden = next !== 'ready' || touch;
  gestures.hidden = next !== 'ready' || !touch;
  dimSwitch.hidden = next !== 'loading' && next !== 'ready';
  end.hidden = next !== 'ended';
  fromStart.hidden = next !== 'refused';
  for (const listener of listeners) listener(next);
}

// The status line while loading (a failure keeps its own).
export function sayLoading(line) {
  if (state() === 'loading') status.textContent = line;
}

// The first failure is the one worth reading; what follows from it is not.
export function fail(line) {
  if (state() === 'failed') return;
  console.error(line);
  show('failed', line);
}

// An address the program will not start from: said in the page's terms, with
// the way out.
export function refuse(line) {
  console.warn('afterglow: ' + line);
  show('refused', line);
  fromStart.focus();
}

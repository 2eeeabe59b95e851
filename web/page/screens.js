// The page's screens: loading, the start button, playing, the end screen and
// a failure line, one at a time (body's data-state). Others follow the
// changes through onChange.

const body = document.body;
const status = document.getElementById('status');
const start = document.getElementById('start');
const end = document.getElementById('end');
const keys = document.getElementById('keys');
const dimSwitch = document.getElementById('dim-switch');
const listeners = [];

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
  keys.hidden = next !== 'ready';
  dimSwitch.hidden = next !== 'ready';
  end.hidden = next !== 'ended';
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

// The page kept for a visit with no network by its service worker (sw.js,
// made with the build: its cache is named from the build's files, so a new
// build replaces the old one whole). On a first visit the program's big
// files wait for the worker to take the page, so that they pass through it
// into its cache rather than being downloaded twice. A page of an older build
// still loading when a new build's worker takes it loads again, whole: what
// it would fetch from now on is the new build's.
const TAKE_MS = 3000;

export function whenKept() {
  if (!('serviceWorker' in navigator)) return Promise.resolve();
  const workers = navigator.serviceWorker;
  const hadWorker = workers.controller !== null;
  const registered = workers.register('sw.js').catch((error) => {
    console.warn('afterglow: not kept for offline visits (' + error.message + ')');
  });
  if (hadWorker) {
    workers.addEventListener('controllerchange', () => {
      if (document.body.dataset.state === 'loading') location.reload();
    });
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    workers.addEventListener('controllerchange', resolve, { once: true });
    registered.then((registration) => { if (!registration) resolve(); });
    setTimeout(resolve, TAKE_MS);
  });
}

// The page around the program: fetches data/ into the program's file system,
// shows the start button, the end screen and any failure line.
'use strict';

(function () {
  const body = document.body;
  const status = document.getElementById('status');
  const start = document.getElementById('start');
  const end = document.getElementById('end');
  const canvas = document.getElementById('canvas');

  function show(state, line) {
    body.dataset.state = state;
    status.hidden = line === undefined;
    status.textContent = line === undefined ? '' : line;
    start.hidden = state !== 'ready';
    end.hidden = state !== 'ended';
  }

  function fail(line) {
    console.error(line);
    show('failed', line);
  }

  const page = {
    showStart() { show('ready'); start.focus(); },
    showPlaying() { show('playing'); canvas.focus(); },
    showEnd() { show('ended'); document.getElementById('again').focus(); },
    showFailure: fail,
  };

  start.addEventListener('click', () => Module._afterglow_start());
  document.getElementById('again').addEventListener('click', () => Module._afterglow_play_again());

  // A missing file is left out; the program names it when it tries to load it.
  async function fetchData() {
    const list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    const names = (await list.text()).split('\n').filter((name) => name.length > 0);
    Module.FS.mkdir('/data');
    await Promise.all(names.map(async (name) => {
      const response = await fetch('data/' + name);
      if (!response.ok) return;
      const bytes = new Uint8Array(await response.arrayBuffer());
      Module.FS.writeFile('/data/' + name, bytes);
    }));
  }

  if (!document.createElement('canvas').getContext('webgl2')) {
    fail('afterglow: this browser offers no WebGL2');
    return;
  }

  const startArguments = [];
  const seconds = new URLSearchParams(location.search).get('start');
  if (seconds !== null) startArguments.push('--start', seconds);

  window.Module = {
    canvas,
    afterglowPage: page,
    arguments: startArguments,
    preRun: [() => {
      Module.addRunDependency('data');
      fetchData().then(
        () => Module.removeRunDependency('data'),
        (error) => fail('afterglow: ' + error.message));
    }],
    print: (line) => console.log(line),
    // The program's failures reach the console through showFailure; what else
    // it prints there (the GL emulation's notices, a missing audio output) is
    // a warning.
    printErr: (line) => console.warn(line),
    onAbort: (what) => fail('afterglow: stopped (' + what + ')'),
  };

  const script = document.createElement('script');
  script.src = 'afterglow.js';
  script.onerror = () => fail('afterglow: afterglow.js could not be loaded');
  document.body.appendChild(script);
})();

// The page around the program, in one module per job:
//   page/screens.js    loading, start, playing, end, failure and refused screens
//   page/loading.js    data/ fetched with progress, the music's decoding line
//   page/pacing.js     the display's refresh measured, the program's pacing rule
//   page/frames.js     the run's frames, a lost WebGL context
//   page/sound.js      the music on Web Audio, frozen while paused, its stalls
//   page/background.js the run paused when hidden, frozen or out of step
//   page/wake.js       the screen kept awake while playing
//   page/transport.js  the transport bar, clicks and drags on it, the mouse
//   page/fullscreen.js full screen, the bar's button, landscape on a phone
//   page/picture.js    taps and clicks on the picture
//   page/keys.js       the viewer's keys kept from the browser
//   page/help.js       the key list over the picture, from ? or the bar
//   page/media.js      the browser's media controls (lock screen, media keys)
//   page/share.js      a link to the frame on screen, shared or copied
//   page/offline.js    the page kept by its service worker for offline visits
// Here: what the program calls (Module.afterglowPage), the start, play again
// and play from the start buttons, and the program itself loaded.
import { show, fail, refuse, state } from './page/screens.js';
import { fetchData, sayDecoding } from './page/loading.js';
import { measureRefresh, refreshInterval, createPacer, MEASURED_INTERVALS,
         DEFAULT_REFRESH } from './page/pacing.js';
import { runFrames, counts } from './page/frames.js';
import { sound } from './page/sound.js';
import { transport } from './page/transport.js';
import './page/picture.js';
import './page/keys.js';
import './page/wake.js';
import './page/help.js';
import './page/media.js';
import './page/share.js';
import { whenKept } from './page/offline.js';

const canvas = document.getElementById('canvas');
const start = document.getElementById('start');
const dimFlashes = document.getElementById('dim-flashes');
const params = new URLSearchParams(location.search);
const everyRefresh = params.has('every-refresh');
let measured = null;  // { ms, uncertaintyHz } of the display's refresh
let pacedRate = null;  // [num, den] the program's rule gives the refresh measured
let soundRate = 0;  // the music's, for the start click

const page = {
  showStart(rate) {
    soundRate = rate;
    measureRefresh().then((refresh) => {
      measured = refresh;
      pacedRate = null;
      if (state() !== 'loading') return;
      show('ready');
      start.focus();
    });
  },
  // The program's long work at load, a slice a task until it says done; a
  // message, not a timer, so no clamped wait comes between the slices.
  runSlices() {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      if (Module._afterglow_slice()) channel.port2.postMessage(0);
      else channel.port1.close();
    };
    channel.port2.postMessage(0);
  },
  showPlaying() { show('playing'); canvas.focus(); },
  showEnd() { show('ended'); document.getElementById('again').focus(); },
  showFailure: fail,
  // The address's start time, which the program would not start from.
  refuseStart(lastSecond) {
    refuse('?start=' + params.get('start') + ': a start time is seconds from 0 to below ' +
           lastSecond + ', such as 72 or 72.5');
  },
  runFrames() { runFrames(measured, everyRefresh); },
  // [num, den]: what the program's seek reads as the frame rate, many times
  // a frame while dimming; the program is asked again only when the refresh
  // measured changes.
  frameRate() {
    if (pacedRate === null) {
      pacedRate = createPacer(measured || DEFAULT_REFRESH, everyRefresh).frameRate;
    }
    return pacedRate;
  },
  // The start screen's switch, which the program reads at the click.
  dimFlashes() { return dimFlashes.checked; },
  sound,
  transport,
  // For tests: the pacing rule, and how many timeline frames have run.
  pacing: { refreshInterval, createPacer, MEASURED_INTERVALS },
  get timelineFrames() { return counts.timelineFrames; },
};

// On at first for a viewer whose system asks for less motion, or with ?dim-flashes.
dimFlashes.checked = params.has('dim-flashes') ||
                     window.matchMedia('(prefers-reduced-motion: reduce)').matches;

start.addEventListener('click', () => {
  sound.open(soundRate);
  Module._afterglow_start();
});
document.getElementById('again').addEventListener('click', () => Module._afterglow_play_again());
document.getElementById('from-start').addEventListener('click', () => {
  const address = new URL(location.href);
  address.searchParams.delete('start');
  location.assign(address.href);
});

// The program's wasm, fetched at once beside afterglow.js (not once that has
// run) and compiled as it arrives. A server that does not say application/wasm
// gets it compiled once it is all in.
function compileProgram() {
  return WebAssembly.compileStreaming(fetch('afterglow.wasm')).catch((error) => {
    console.warn('afterglow: afterglow.wasm compiled after its download (' + error.message + ')');
    return fetch('afterglow.wasm').then((response) => {
      if (!response.ok) throw new Error('afterglow.wasm: ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes));
  });
}

function load() {
  const compiled = compileProgram();
  const startArguments = [];
  const seconds = params.get('start');
  if (seconds !== null) startArguments.push('--start', seconds);
  if (params.has('loop')) startArguments.push('--loop');

  window.Module = {
    canvas,
    afterglowPage: page,
    arguments: startArguments,
    instantiateWasm(imports, receive) {
      compiled.then((module) => WebAssembly.instantiate(module, imports)).then(
        (instance) => receive(instance),
        (error) => fail('afterglow: ' + error.message));
      return {};
    },
    preRun: [() => {
      Module.addRunDependency('data');
      fetchData().then(sayDecoding).then(
        () => Module.removeRunDependency('data'),
        (error) => fail('afterglow: ' + error.message));
    }],
    print: (line) => console.log(line),
    // The program's failures reach the console through showFailure; what else
    // it prints there (the GL emulation's notices) is a warning.
    printErr: (line) => console.warn(line),
    onAbort: (what) => fail('afterglow: stopped (' + what + ')'),
  };

  const script = document.createElement('script');
  script.src = 'afterglow.js';
  script.onerror = () => fail('afterglow: afterglow.js could not be loaded');
  document.body.appendChild(script);
}

// Once the page has painted its first screen: an audit counts every request
// begun before its largest paint as holding that paint up, and the program's
// two files are most of the page's weight. A hidden page has no animation
// frames, hence the timer too.
function afterFirstPaint(then) {
  let done = false;
  const once = () => {
    if (!done) then();
    done = true;
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, 100);
}

if (!document.createElement('canvas').getContext('webgl2')) {
  fail('afterglow: this browser offers no WebGL2');
} else {
  afterFirstPaint(() => whenKept().then(load));
}

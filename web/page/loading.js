// Loading: data/ fetched into the program's file system with progress in the
// status line (at most every PROGRESS_MS, and at the end), then a line while
// the program decodes the music.
import { sayLoading } from './screens.js';

const PROGRESS_MS = 100;
// Chunks that are all in are read in one go, so the reading gives way to the
// page every SLICE_MS: a phone's processor takes about four times as long,
// and a task past 50 ms there holds up its input.
const SLICE_MS = 8;
const progress = { fetched: 0, total: 0, shownAt: -Infinity };
let sliceBegan = performance.now();

function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(0);
  });
}

async function giveWay() {
  if (performance.now() - sliceBegan < SLICE_MS) return;
  await nextTask();
  sliceBegan = performance.now();
}

function showProgress(done) {
  const now = performance.now();
  if (!done && now - progress.shownAt < PROGRESS_MS) return;
  progress.shownAt = now;
  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
  // A compressed transfer may bring more bytes than its length said.
  const total = progress.total;
  sayLoading(total > 0
    ? 'loading ' + megabytes(Math.min(progress.fetched, total)) + ' of ' + megabytes(total) + ' MB'
    : 'loading ' + megabytes(progress.fetched) + ' MB');
}

async function readCounting(response) {
  if (!response.body) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    progress.fetched += bytes.length;
    showProgress(false);
    return bytes;
  }
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    length += value.length;
    progress.fetched += value.length;
    showProgress(false);
    await giveWay();
  }
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// A missing file is left out; the program names it when it tries to load it.
export async function fetchData() {
  const list = await fetch('data/files.txt');
  if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
  const names = (await list.text()).split('\n').filter((name) => name.length > 0);
  Module.FS.mkdir('/data');
  // Every size is known once all the headers are in; without one, the line
  // says what has come so far.
  const responses = await Promise.all(names.map((name) => fetch('data/' + name)));
  const found = responses.filter((response) => response.ok);
  const sizes = found.map((response) => Number(response.headers.get('Content-Length')));
  progress.total = sizes.every((size) => size > 0) ? sizes.reduce((a, b) => a + b, 0) : 0;
  await Promise.all(names.map(async (name, i) => {
    if (!responses[i].ok) return;
    const bytes = await readCounting(responses[i]);
    await giveWay();
    Module.FS.writeFile('/data/' + name, bytes);
  }));
  showProgress(true);
}

// The program decodes the music before it offers the start button, holding
// the page meanwhile: the line goes up first, and is painted.
export function sayDecoding() {
  sayLoading('decoding the music…');
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, 100);  // a hidden page has no animation frames
  });
}

"""The page installable and kept for a visit with no network (Chromium):
offline (the first visit fills the service worker's cache, with no
installability errors; the second, with the server gone and the network
off, starts and plays with the music sample for sample) and new_build (a
rebuild with one file changed is taken whole, the old build's cache gone)."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import time

import web_driver
from web_driver import Failure, served, wait_for
from web_sound import compare_music, recorded, start_recorded, vorbis_rate, RECORDER

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OFFLINE_SECONDS = 5
# Every cache of the origin, each as {file: sha-256 of what it holds}.
CACHES = """
const digest = (response) => response.arrayBuffer().then((bytes) => crypto.subtle.digest('SHA-256', bytes))
  .then((hash) => Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join(''));
const scope = new URL('.', location.href).href;
return caches.keys().then((names) => Promise.all(names.map((name) => caches.open(name)
  .then((cache) => cache.keys().then((requests) => Promise.all(requests.map((request) =>
    cache.match(request).then(digest).then((hash) => [request.url.slice(scope.length), hash])))))
  .then((files) => [name, Object.fromEntries(files)]))))
  .then((kept) => Object.fromEntries(kept));
"""


def build_files(folder):
    """{file: sha-256} of what the worker keeps: the folder but sw.js."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            file = os.path.relpath(path, folder)
            if file != 'sw.js':
                with open(path, 'rb') as data:
                    files[file] = hashlib.sha256(data.read()).hexdigest()
    return files


def cache_name(folder):
    if not os.path.isfile(os.path.join(folder, 'sw.js')):
        raise Failure('%s has no service worker (sw.js)' % folder)
    with open(os.path.join(folder, 'sw.js')) as worker:
        for line in worker:
            if line.startswith("const CACHE = '"):
                return line.split("'")[1]
    raise Failure('%s/sw.js names no cache' % folder)


def wait_kept(session, folder, when):
    """Waits until the origin holds one cache, the folder's build, with every
    file of it as it is in the folder."""
    name, files = cache_name(folder), build_files(folder)
    kept = {}
    deadline = time.monotonic() + 60
    while True:
        kept = session.script(CACHES)
        holds = {file: hash for file, hash in kept.get(name, {}).items()}
        # The page itself is kept under index.html; its address '' is the same page.
        if list(kept) == [name] and holds == files:
            break
        if time.monotonic() > deadline:
            wrong = sorted(f for f in files if holds.get(f) != files[f])
            raise Failure('%s: expected the one cache %s with the build\'s %d files; the caches'
                          ' are %s, %s holds %d, wrong or missing: %s'
                          % (when, name, len(files), list(kept), name, len(holds), wrong[:8]))
        time.sleep(0.2)
    print('%s: the one cache %s holds the build\'s %d files as they are' % (when, name, len(files)))


def copy_of(dist, work):
    copy = os.path.join(work, 'afterglow-web')
    shutil.copytree(dist, copy)
    return copy


def offline(dist):
    ogg = os.path.join(dist, 'data', 'house.ogg')
    rate = vorbis_rate(ogg)
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work, \
            web_driver.browser() as session:
        copy = copy_of(dist, work)
        session.preload(RECORDER % rate)
        with served(copy) as url:
            session.open(url)
            session.wait_state('ready', 120)
            wait_kept(session, copy, 'the first visit')
            errors = session.cdp('Page.getInstallabilityErrors')['installabilityErrors']
            print('installability errors: %s' % errors)
            if errors:
                raise Failure('Chromium finds the page not installable: %s' % errors)
            session.open('about:blank')
        # The server gone, and the network off as DevTools has it.
        session.cdp('Network.enable')
        session.cdp('Network.emulateNetworkConditions', {
            'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        asked = start_recorded(session, url, rate)
        print('offline: the page started, from the worker\'s cache')
        time.sleep(OFFLINE_SECONDS)
        holes = []
        heard = recorded(session, asked, holes=holes)
    compare_music(heard, {f for start, end in holes for f in range(start, end)}, ogg, rate, 0)


def new_build(dist):
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work, \
            web_driver.browser() as session:
        copy = copy_of(dist, work)
        with served(copy) as url:
            session.open(url)
            session.wait_state('ready', 120)
            wait_kept(session, copy, 'the first build')
            old = cache_name(copy)
            with open(os.path.join(copy, 'page.css'), 'a') as style:
                style.write('/* rebuilt */\n')
            subprocess.run([os.path.join(ROOT, 'scripts', 'web-offline.sh'),
                            os.path.join(ROOT, 'web', 'sw.js.in'), copy],
                           check=True, stdout=subprocess.DEVNULL)
            if cache_name(copy) == old:
                raise Failure('a changed page.css left the cache named %s' % old)
            session.open(url)
            session.wait_state('ready', 120)
            wait_kept(session, copy, 'the visit after the rebuild')
            session.open(url)
            session.wait_state('ready', 120)
            style = wait_for('the page controlled', 20, lambda: session.script(
                'return navigator.serviceWorker.controller &&'
                ' fetch("page.css").then((response) => response.text())'))
            if not style.endswith('/* rebuilt */\n'):
                raise Failure('the page after the rebuild has the old page.css')
            print('the next visit has the new build\'s page.css')

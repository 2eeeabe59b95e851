"""Firefox ESR in a window on a private X server, driven through its own
WebDriver BiDi (Debian has no geckodriver), with a small client on Debian's
python3-websockets. Headless Firefox offers no WebGL2 without a GPU; a window
on Xvfb does. Its sound goes to a private null sink, unless a case wants no
sound device at all."""

import asyncio
import base64
import concurrent.futures
import contextlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from web_driver import Failure, Session, kill_marked, program, stop_group
from web_screen import sound_server, x_server

# Sound may start without a gesture, as Chromium's flag lets it; full screen
# at once, with no notice over it; and nothing fetched from outside, no
# first-run pages.
PREFERENCES = {
    'media.autoplay.default': 0,
    'media.autoplay.blocking_policy': 0,
    'media.autoplay.block-webaudio': False,
    'full-screen-api.warning.timeout': 0,
    'full-screen-api.transition-duration.enter': '0 0',
    'full-screen-api.transition-duration.leave': '0 0',
    'app.update.disabledForTesting': True,
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.aboutwelcome.enabled': False,
    'browser.newtabpage.enabled': False,
    'datareporting.policy.dataSubmissionEnabled': False,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'browser.safebrowsing.malware.enabled': False,
    'browser.safebrowsing.phishing.enabled': False,
    'browser.safebrowsing.downloads.enabled': False,
    'network.captive-portal-service.enabled': False,
    'network.connectivity-service.enabled': False,
    'extensions.update.enabled': False,
}
LEVELS = {'error': 'SEVERE', 'warn': 'WARNING'}


class BiDi:
    """One WebDriver BiDi connection; its log entries kept as they come."""

    def __init__(self, url):
        import websockets  # Debian's python3-websockets, asyncio only
        self._closed = websockets.ConnectionClosed
        self.loop = asyncio.new_event_loop()
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        self.pending = {}
        self.last_id = 0
        self.log = []

        async def connect():
            return await websockets.connect(url, max_size=None, ping_interval=None)
        self.socket = self._run(connect(), 20)
        asyncio.run_coroutine_threadsafe(self._read(), self.loop)

    def _run(self, coroutine, timeout):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(timeout)

    async def _read(self):
        try:
            async for text in self.socket:
                message = json.loads(text)
                if 'id' in message and message['id'] in self.pending:
                    self.pending.pop(message['id']).set_result(message)
                elif message.get('method') == 'log.entryAdded':
                    self.log.append(message['params'])
        except self._closed:
            pass
        for waiting in self.pending.values():
            waiting.set_result({'type': 'error', 'error': 'connection closed', 'message': ''})

    async def _send(self, method, params):
        self.last_id += 1
        answer = self.pending[self.last_id] = self.loop.create_future()
        await self.socket.send(json.dumps({'id': self.last_id, 'method': method,
                                           'params': params}))
        return await answer

    def command(self, method, params=None, timeout=60):
        try:
            reply = self._run(self._send(method, params or {}), timeout)
        except concurrent.futures.TimeoutError:
            raise Failure('WebDriver BiDi %s: no answer in %g s' % (method, timeout)) from None
        except self._closed:
            raise Failure('WebDriver BiDi %s: the connection closed' % method) from None
        if reply['type'] == 'error':
            raise Failure('WebDriver BiDi %s: %s: %s' % (method, reply['error'],
                                                         reply.get('message', '')))
        return reply['result']

    def close(self):
        with contextlib.suppress(Exception):
            self._run(self.socket.close(), 5)
        self.loop.call_soon_threadsafe(self.loop.stop)


def _argument(value):
    """A BiDi local value for a script's argument."""
    if value is None:
        return {'type': 'null'}
    if isinstance(value, bool):
        return {'type': 'boolean', 'value': value}
    if isinstance(value, (int, float)):
        return {'type': 'number', 'value': value}
    if isinstance(value, str):
        return {'type': 'string', 'value': value}
    if isinstance(value, (list, tuple)):
        return {'type': 'array', 'value': [_argument(item) for item in value]}
    raise Failure('no BiDi value for %r' % (value,))


class FirefoxSession(Session):
    engine = 'Firefox'

    def __init__(self, bidi):
        super().__init__()
        self.bidi = bidi
        top = bidi.command('browsingContext.getTree')['contexts'][0]
        self.context, self.window = top['context'], top['clientWindow']
        bidi.command('session.subscribe', {'events': ['log.entryAdded']})

    def fit_viewport(self, width, height):
        # The window sized, not the viewport overridden: Firefox denies full
        # screen to a page whose viewport is.
        dx, dy = self.script('return [outerWidth - innerWidth, outerHeight - innerHeight]')
        self.bidi.command('browser.setClientWindowState', {
            'clientWindow': self.window, 'state': 'normal',
            'width': width + dx, 'height': height + dy})
        self.wait_viewport(width, height)

    def open(self, url):
        self.bidi.command('browsingContext.navigate',
                          {'context': self.context, 'url': url, 'wait': 'complete'}, 120)

    def preload(self, source):
        # Only in pages served, not in the blank document (its address still
        # empty) that Firefox makes as a navigation begins.
        self.bidi.command('script.addPreloadScript', {
            'functionDeclaration': '() => {\nif (!/^https?:$/.test(location.protocol)) return;\n%s\n}'
            % source})

    def script(self, source, *args):
        """source as a W3C WebDriver script: a function body, its arguments in
        `arguments`, what it returns given back through JSON."""
        wrapped = ('function () { const value = (function () {\n%s\n}).apply(this, arguments);'
                   ' return JSON.stringify(value === undefined ? null : value); }' % source)
        reply = self.bidi.command('script.callFunction', {
            'functionDeclaration': wrapped, 'arguments': [_argument(a) for a in args],
            'target': {'context': self.context}, 'awaitPromise': False})
        if reply['type'] == 'exception':
            raise Failure('script failed: %s' % reply['exceptionDetails']['text'])
        return json.loads(reply['result']['value'])

    def _box(self, css):
        box = self.script('const found = document.querySelector(arguments[0]);'
                          ' if (!found) return null;'
                          ' const box = found.getBoundingClientRect();'
                          ' return [box.left, box.top, box.width, box.height,'
                          '   found.getClientRects().length > 0 &&'
                          '   getComputedStyle(found).visibility !== "hidden" &&'
                          '   getComputedStyle(found).opacity !== "0"]', css)
        if box is None:
            raise Failure('no element "%s" on the page' % css)
        return box

    def click(self, css):
        left, top, width, height, shown = self._box(css)
        if not shown:
            raise Failure('"%s" is not shown, so cannot be clicked' % css)
        self.click_at(left + width / 2, top + height / 2)

    def displayed(self, css):
        return self._box(css)[4]

    def actions(self, sources):
        self.bidi.command('input.performActions', {'context': self.context, 'actions': sources})

    def behind_another_tab(self, seconds):
        tab = self.bidi.command('browsingContext.create', {'type': 'tab'})['context']
        time.sleep(seconds)
        self.bidi.command('browsingContext.close', {'context': tab})
        self.bidi.command('browsingContext.activate', {'context': self.context})

    def screenshot(self):
        shot = self.bidi.command('browsingContext.captureScreenshot', {'context': self.context})
        return base64.b64decode(shot['data'])

    def new_console_entries(self):
        taken, self.bidi.log[:] = list(self.bidi.log), []
        return [{'level': LEVELS.get(entry['level'], 'INFO'), 'message': entry.get('text', '')}
                for entry in taken]


def _listening(process, log):
    """The BiDi address Firefox prints once it listens."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and process.poll() is None:
        log.seek(0)
        found = re.search(r'WebDriver BiDi listening on (ws://\S+)', log.read())
        if found:
            return found.group(1)
        time.sleep(0.1)
    log.seek(0)
    raise Failure('Firefox did not start its WebDriver BiDi: %s' % log.read().strip()[-1000:])


@contextlib.contextmanager
def session(sound):
    firefox = program('FIREFOX', 'firefox-esr', 'firefox-esr')
    profile = tempfile.mkdtemp(prefix='afterglow-firefox-')
    with open(os.path.join(profile, 'user.js'), 'w') as prefs:
        for name, value in PREFERENCES.items():
            prefs.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
    with x_server() as display, \
            (sound_server() if sound else contextlib.nullcontext(None)) as pulse, \
            open(os.path.join(profile, 'firefox.log'), 'w+') as log:
        # No sound device: a sound server that is not there (and none is
        # started for it).
        env = dict(os.environ, DISPLAY=display, MOZ_CRASHREPORTER_DISABLE='1',
                   PULSE_SERVER=pulse or 'unix:' + os.path.join(profile, 'no-sound-server'))
        firefox_process = subprocess.Popen(
            [firefox, '--remote-debugging-port=0', '--profile', profile, '--no-remote',
             '--new-instance', 'about:blank'],
            env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        bidi = None
        try:
            bidi = BiDi(_listening(firefox_process, log) + '/session')
            bidi.command('session.new', {'capabilities': {}}, 120)
            yield FirefoxSession(bidi)
        finally:
            if bidi:
                with contextlib.suppress(Failure):
                    bidi.command('browser.close', timeout=20)
                bidi.close()
            stop_group(firefox_process)
            kill_marked(profile)
            shutil.rmtree(profile, ignore_errors=True)

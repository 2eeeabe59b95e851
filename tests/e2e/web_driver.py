"""Plumbing for driving the web build in headless Chromium: a local web server
for a dist folder, chromedriver, and a small W3C WebDriver client.

Standard library only (urllib + json), so a fresh Debian machine needs nothing
beyond its chromium, chromium-driver and ffmpeg packages.
"""

import base64
import collections
import contextlib
import functools
import http.server
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

# Software WebGL (SwiftShader) so no GPU is needed; sound may start without a
# gesture; no sandbox, as root in a container has no user namespaces for it; and
# the container's small /dev/shm left alone.
CHROMIUM_FLAGS = [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required',
    '--no-sandbox',
    '--disable-dev-shm-usage',
    '--no-first-run',
    '--no-default-browser-check',
    '--hide-scrollbars',
]
# Wider than 4:3, so the picture has black bars at the sides.
WINDOW_SIZE = (1280, 720)

ESCAPE = '\ue00c'
ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf'
# localhost only, whatever proxy the environment names.
_opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Failure(Exception):
    """What was expected and what was seen; ends the run."""


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile wasm while it downloads only when it is served as such.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


class _QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    # A browser that drops a connection mid-file is not a fault of the page.
    def handle_error(self, request, client_address):
        pass


@contextlib.contextmanager
def served(folder):
    """Serves folder on 127.0.0.1 at a free port; yields its base URL."""
    handler = functools.partial(_QuietHandler, directory=folder)
    server = _QuietServer(('127.0.0.1', 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield 'http://127.0.0.1:%d/' % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def _free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def _program(env_name, name):
    path = os.environ.get(env_name) or shutil.which(name)
    if not path:
        raise Failure('%s not found (apt-get install chromium chromium-driver)' % name)
    return path


def _stop_group(process):
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(grace)
            return
        except subprocess.TimeoutExpired:
            continue


def _marked(marker):
    """{pid: arguments} of the processes whose command line holds marker."""
    found = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        with contextlib.suppress(OSError), open('/proc/%s/cmdline' % pid, 'rb') as cmdline:
            args = cmdline.read()
            if marker.encode() in args:
                found[int(pid)] = args.decode(errors='replace').split('\0')
    return found


def _kill_marked(marker):
    """Kills, by id, every process of this browser's profile: its helpers should
    have gone with chromedriver's group (crashpad leaves it), this makes sure."""
    for pid in _marked(marker):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)


def _call(url, method, body=None, timeout=60):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(url, data=data, method=method,
                                     headers={'Content-Type': 'application/json'})
    try:
        with _opener.open(request, timeout=timeout) as reply:
            return json.load(reply)['value']
    except urllib.error.HTTPError as error:
        try:
            value = json.load(error)['value']
            reason = '%s: %s' % (value['error'], '; '.join(value['message'].splitlines()))
        except (ValueError, KeyError):
            reason = 'HTTP %d' % error.code
        raise Failure('WebDriver %s %s: %s' % (method, url, reason)) from None
    except (urllib.error.URLError, OSError) as error:
        raise Failure('WebDriver %s %s: %s' % (method, url, error)) from None


class Browser:
    """One WebDriver session; keeps every console entry it has read."""

    def __init__(self, driver_url, session_id, profile):
        self.url = '%s/session/%s' % (driver_url, session_id)
        self.profile = profile
        self.entries = []

    def _do(self, method, path, body=None):
        return _call(self.url + path, method, body)

    def fit_viewport(self, width, height):
        # Headless Chromium's window size includes a toolbar: size the window so
        # that the page itself gets width x height.
        dx, dy = self.script('return [outerWidth - innerWidth, outerHeight - innerHeight]')
        self._do('POST', '/window/rect', {'width': width + dx, 'height': height + dy})
        # The page may learn its new size a moment after the window has it.
        deadline = time.monotonic() + 2
        inner = self.script('return [innerWidth, innerHeight]')
        while inner != [width, height] and time.monotonic() < deadline:
            time.sleep(0.05)
            inner = self.script('return [innerWidth, innerHeight]')
        if inner != [width, height]:
            raise Failure('the page is %dx%d, not %dx%d' % (*inner, width, height))

    def open(self, url):
        self._do('POST', '/url', {'url': url})

    def preload(self, source):
        """Runs source in every page opened from now on, before the page's own
        scripts."""
        self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def script(self, source, *args):
        return self._do('POST', '/execute/sync', {'script': source, 'args': list(args)})

    def _element(self, css):
        found = self._do('POST', '/element', {'using': 'css selector', 'value': css})
        return found[ELEMENT_KEY]

    def click(self, css):
        self._do('POST', '/element/%s/click' % self._element(css), {})

    def displayed(self, css):
        return self._do('GET', '/element/%s/displayed' % self._element(css))

    def press(self, key):
        keys = {'type': 'key', 'id': 'keyboard',
                'actions': [{'type': 'keyDown', 'value': key}, {'type': 'keyUp', 'value': key}]}
        self._do('POST', '/actions', {'actions': [keys]})

    def move_mouse(self, x, y):
        """Moves the mouse to (x, y) in the page."""
        mouse = {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                 'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                              'x': x, 'y': y}]}
        self._do('POST', '/actions', {'actions': [mouse]})

    def click_at(self, x, y):
        mouse = {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                 'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                              'x': x, 'y': y},
                             {'type': 'pointerDown', 'button': 0},
                             {'type': 'pointerUp', 'button': 0}]}
        self._do('POST', '/actions', {'actions': [mouse]})

    def touch(self, kind, x=None, y=None, at=None):
        """One touch event of one finger, as a touch screen sends it: kind is
        touchStart, touchMove or touchEnd; at, when it happened (time.time())."""
        points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': 1}]
        event = {'type': kind, 'touchPoints': points, 'timestamp': at or time.time()}
        self.cdp('Input.dispatchTouchEvent', event)

    def tap(self, x, y):
        """A finger down and up 50 ms later, however long the page takes to
        handle the first."""
        down = time.time()
        self.touch('touchStart', x, y, down)
        self.touch('touchEnd', at=down + 0.05)

    def screenshot(self):
        return base64.b64decode(self._do('GET', '/screenshot'))

    def cdp(self, command, params=None):
        return self._do('POST', '/goog/cdp/execute', {'cmd': command, 'params': params or {}})

    def cpu_seconds(self):
        """CPU seconds used so far by each kind of browser process (gpu-process,
        renderer, utility, browser for the first one)."""
        totals = collections.Counter()
        for pid, args in _marked(self.profile).items():
            # Chromium rewrites its helpers' command lines into one string.
            line = ' '.join(args)
            typed = re.search(r'--type=([\w-]+)', line)
            kind = typed.group(1) if typed else 'crashpad' if 'crashpad' in line else 'browser'
            with contextlib.suppress(OSError), open('/proc/%d/stat' % pid) as stat:
                # utime and stime, the 14th and 15th fields, counted after the name.
                fields = stat.read().rsplit(')', 1)[1].split()
                totals[kind] += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
        return totals

    def console(self):
        """Every console entry so far: {'level', 'message', ...}."""
        self.entries += self._do('POST', '/se/log', {'type': 'browser'})
        return self.entries

    def print_console(self):
        entries = self.console()
        print('browser console (%d entries):' % len(entries))
        for entry in entries:
            print('  %s %s' % (entry['level'], entry['message']))

    def page_state(self):
        """The page's data-state and its status line."""
        return self.script('return [document.body.dataset.state,'
                           ' document.getElementById("status").textContent]')

    def wait_state(self, wanted, seconds):
        """Polls until the page is in state wanted; returns its status line."""
        deadline = time.monotonic() + seconds
        while True:
            state, line = self.page_state()
            if state == wanted:
                return line
            if state == 'failed' or time.monotonic() > deadline:
                raise Failure('expected state "%s" within %g s, saw "%s" (status: "%s")'
                              % (wanted, seconds, state, line))
            time.sleep(0.05)


def _terminated(signum, frame):
    raise Failure('stopped by signal %d' % signum)


@contextlib.contextmanager
def browser(extra_flags=()):
    """Starts chromedriver and a headless Chromium session; stops both and every
    process they started on the way out, printing the console on a failure."""
    # A test run out of time is sent SIGTERM: clean up as on any failure.
    signal.signal(signal.SIGTERM, _terminated)
    driver_program = _program('CHROMEDRIVER', 'chromedriver')
    chromium_program = _program('CHROMIUM', 'chromium')
    profile = tempfile.mkdtemp(prefix='afterglow-chromium-')
    port = _free_port()
    driver_url = 'http://127.0.0.1:%d' % port
    with open(os.path.join(profile, 'chromedriver.log'), 'w+') as log:
        driver = subprocess.Popen(
            [driver_program, '--port=%d' % port],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        session = None
        try:
            _wait_driver(driver, driver_url, log)
            options = {'binary': chromium_program,
                       'args': CHROMIUM_FLAGS + list(extra_flags) +
                       ['--window-size=%d,%d' % WINDOW_SIZE, '--user-data-dir=' + profile]}
            caps = {'browserName': 'chrome', 'goog:chromeOptions': options,
                    'goog:loggingPrefs': {'browser': 'ALL'}}
            reply = _call(driver_url + '/session', 'POST',
                          {'capabilities': {'alwaysMatch': caps}}, timeout=120)
            session = Browser(driver_url, reply['sessionId'], profile)
            session.fit_viewport(*WINDOW_SIZE)
            try:
                yield session
            except Failure:
                with contextlib.suppress(Failure):
                    session.print_console()
                raise
        finally:
            if session:
                with contextlib.suppress(Failure, OSError):
                    _call(session.url, 'DELETE', timeout=20)
            _stop_group(driver)
            _kill_marked(profile)
            shutil.rmtree(profile, ignore_errors=True)


def _wait_driver(driver, driver_url, log):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if driver.poll() is not None:
            break
        with contextlib.suppress(OSError, Failure, ValueError):
            if _call(driver_url + '/status', 'GET', timeout=2).get('ready'):
                return
        time.sleep(0.05)
    log.seek(0)
    raise Failure('chromedriver did not start: %s' % log.read().strip())


def decode_png(png):
    """(width, height, rgb24 bytes) of a PNG, decoded by ffmpeg."""
    width, height = struct.unpack('>II', png[16:24])
    decoded = subprocess.run(
        ['ffmpeg', '-loglevel', 'error', '-f', 'png_pipe', '-i', '-',
         '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
        input=png, capture_output=True)
    if decoded.returncode != 0 or len(decoded.stdout) != width * height * 3:
        raise Failure('ffmpeg could not decode the screenshot: %s' % decoded.stderr.decode())
    return width, height, decoded.stdout


def load_and_start(session, url, seconds=120):
    """Loads the page, waits for its start button, clicks it and waits for the
    run to begin (after any seek), each for up to seconds."""
    session.open(url)
    session.wait_state('ready', seconds)
    session.click('#start')
    session.wait_state('playing', seconds)


@contextlib.contextmanager
def served_copy(dist, leave_out=None):
    """Serves a copy of dist, without leave_out if given, so that a case may
    change it; yields its base URL."""
    if not os.path.isfile(os.path.join(dist, 'index.html')):
        raise Failure('%s/index.html is missing (make web builds it)' % dist)
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work:
        copy = os.path.join(work, 'afterglow-web')
        shutil.copytree(dist, copy)
        if leave_out:
            os.remove(os.path.join(copy, leave_out))
        with served(copy) as url:
            yield url


def wait_for(what, seconds, probe):
    """Polls probe until it returns something true; returns that."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure('expected %s within %g s' % (what, seconds))
        time.sleep(0.05)


def transport_view(session):
    """What the page's bar shows: position, length, scene, paused, looping."""
    return session.script('return Module.afterglowPage.transport.view')

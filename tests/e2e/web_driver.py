"""Plumbing for driving the web build in a browser: a local web server for a
dist folder, the session the cases drive, and the engine it runs in:
AFTERGLOW_ENGINE is chromium (the default), firefox or webkit. Each engine's
own way of starting, preloading a script, touching and reading the console
is in its module (web_chromium, web_firefox, web_webkit); the cases see one
session whichever it is, and ENGINE says what an engine cannot do.

Chromium and WebKit are driven through their W3C WebDriver servers with the
standard library (urllib + json); Firefox through its own WebDriver BiDi, on
Debian's python3-websockets.
"""

import base64
import contextlib
import functools
import http.server
import io
import json
import os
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

# Wider than 4:3, so the picture has black bars at the sides.
WINDOW_SIZE = (1280, 720)

ESCAPE = '\ue00c'
ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf'
# localhost only, whatever proxy the environment names.
_opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))


class Failure(Exception):
    """What was expected and what was seen; ends the run."""


# Scripts served inline at the top of every page's <head>, before the page's
# own: an engine whose driver cannot preload a script has it done here.
PAGE_SCRIPTS = []


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile wasm while it downloads only when it is served as such.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not PAGE_SCRIPTS or not path.endswith('.html') or not os.path.isfile(path):
            return super().send_head()
        with open(path, 'rb') as page:
            html = page.read()
        scripts = b''.join(b'<script>%s</script>' % source.encode() for source in PAGE_SCRIPTS)
        html = html.replace(b'<head>', b'<head>' + scripts, 1)
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(html)))
        self.end_headers()
        return io.BytesIO(html)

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
def served(folder, types=None):
    """Serves folder on 127.0.0.1 at a free port, with the content types of
    types ({'.wasm': ...}) over the usual ones; yields its base URL."""
    handler_class = _QuietHandler
    if types:
        handler_class = type('_TypedHandler', (_QuietHandler,),
                             {'extensions_map': {**_QuietHandler.extensions_map, **types}})
    handler = functools.partial(handler_class, directory=folder)
    server = _QuietServer(('127.0.0.1', 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield 'http://127.0.0.1:%d/' % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def program(env_name, name, package):
    path = os.environ.get(env_name) or shutil.which(name)
    if not path:
        raise Failure('%s not found (apt-get install %s)' % (name, package))
    return path


def stop_group(process):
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


def marked(marker):
    """{pid: arguments} of the processes whose command line holds marker."""
    found = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        with contextlib.suppress(OSError), open('/proc/%s/cmdline' % pid, 'rb') as cmdline:
            args = cmdline.read()
            if marker.encode() in args:
                found[int(pid)] = args.decode(errors='replace').split('\0')
    return found


def kill_marked(marker):
    """Kills, by id, every process of this browser's profile: its helpers should
    have gone with chromedriver's group (crashpad leaves it), this makes sure."""
    for pid in marked(marker):
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)


def call(url, method, body=None, timeout=60):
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


class Session:
    """What the cases do with a page, whichever engine shows it; each engine's
    session does the rest its own way. Keeps every console entry it has read,
    each {'level': 'SEVERE', 'WARNING' or 'INFO', 'message': ...}."""

    engine = None

    def __init__(self):
        self.entries = []

    def touch(self, kind, x=None, y=None, at=None):
        raise Failure('%s is not driven by touch here' % self.engine)

    def tap(self, x, y, down=None):
        """A finger down (now, or at the time.time() given) and up 50 ms
        later, however long the page takes to handle the first."""
        down = time.time() if down is None else down
        self.touch('touchStart', x, y, down)
        self.touch('touchEnd', at=down + 0.05)

    def press(self, key):
        keys = {'type': 'key', 'id': 'keyboard',
                'actions': [{'type': 'keyDown', 'value': key}, {'type': 'keyUp', 'value': key}]}
        self.actions([keys])

    def move_mouse(self, x, y):
        """Moves the mouse to (x, y) in the page."""
        mouse = {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                 'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                              'x': x, 'y': y}]}
        self.actions([mouse])

    def click_at(self, x, y):
        mouse = {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                 'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                              'x': int(x), 'y': int(y)},
                             {'type': 'pointerDown', 'button': 0},
                             {'type': 'pointerUp', 'button': 0}]}
        self.actions([mouse])

    def wait_viewport(self, width, height):
        """The page may learn its new size a moment after the window has it."""
        deadline = time.monotonic() + 2
        inner = self.script('return [innerWidth, innerHeight]')
        while inner != [width, height] and time.monotonic() < deadline:
            time.sleep(0.05)
            inner = self.script('return [innerWidth, innerHeight]')
        if inner != [width, height]:
            raise Failure('the page is %dx%d, not %dx%d' % (*inner, width, height))

    def console(self):
        """Every console entry so far."""
        self.entries += self.new_console_entries()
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


class W3CSession(Session):
    """A session of a W3C WebDriver server (chromedriver, WebKitWebDriver)."""

    def __init__(self, driver_url, session_id):
        super().__init__()
        self.url = '%s/session/%s' % (driver_url, session_id)

    def _do(self, method, path, body=None):
        return call(self.url + path, method, body)

    def fit_viewport(self, width, height):
        # A window's size includes its toolbar: size the window so that the
        # page itself gets width x height.
        dx, dy = self.script('return [outerWidth - innerWidth, outerHeight - innerHeight]')
        self._do('POST', '/window/rect', {'width': width + dx, 'height': height + dy})
        self.wait_viewport(width, height)

    def open(self, url):
        self._do('POST', '/url', {'url': url})

    def script(self, source, *args):
        return self._do('POST', '/execute/sync', {'script': source, 'args': list(args)})

    def _element(self, css):
        found = self._do('POST', '/element', {'using': 'css selector', 'value': css})
        return found[ELEMENT_KEY]

    def click(self, css):
        self._do('POST', '/element/%s/click' % self._element(css), {})

    def displayed(self, css):
        return self._do('GET', '/element/%s/displayed' % self._element(css))

    def actions(self, sources):
        self._do('POST', '/actions', {'actions': sources})

    def screenshot(self):
        return base64.b64decode(self._do('GET', '/screenshot'))

    def behind_another_tab(self, seconds):
        """Brings a new tab to the front for seconds, then closes it: the
        page is hidden meanwhile."""
        page = self._do('GET', '/window')
        tab = self._do('POST', '/window/new', {'type': 'tab'})['handle']
        self._do('POST', '/window', {'handle': tab})
        time.sleep(seconds)
        self._do('DELETE', '/window')
        self._do('POST', '/window', {'handle': page})


@contextlib.contextmanager
def w3c_driver(name, command, capabilities, profile, env=None):
    """Starts a W3C WebDriver server (command, given its port) and a session
    with capabilities; yields (its URL, the session's id). On the way out
    ends both and every process of profile, a folder only that session uses,
    and removes the folder."""
    port = free_port()
    driver_url = 'http://127.0.0.1:%d' % port
    with open(os.path.join(profile, 'driver.log'), 'w+') as log:
        driver = subprocess.Popen(
            command + ['--port=%d' % port], env=env,
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            start_new_session=True)
        session_url = None
        try:
            deadline = time.monotonic() + 20
            while driver.poll() is None and time.monotonic() < deadline:
                with contextlib.suppress(OSError, Failure, ValueError):
                    if call(driver_url + '/status', 'GET', timeout=2).get('ready'):
                        break
                time.sleep(0.05)
            else:
                log.seek(0)
                raise Failure('%s did not start: %s' % (name, log.read().strip()))
            reply = call(driver_url + '/session', 'POST',
                         {'capabilities': {'alwaysMatch': capabilities}}, timeout=120)
            session_url = '%s/session/%s' % (driver_url, reply['sessionId'])
            yield driver_url, reply['sessionId']
        finally:
            if session_url:
                with contextlib.suppress(Failure, OSError):
                    call(session_url, 'DELETE', timeout=20)
            stop_group(driver)
            kill_marked(profile)
            shutil.rmtree(profile, ignore_errors=True)


def _terminated(signum, frame):
    raise Failure('stopped by signal %d' % signum)


# What an engine cannot do that a case does, and why: the case says so and
# measures another way, or leaves that step out.
CANNOT = {
    'firefox': {
        'trust_clock_after_resume':
            "Firefox's AudioContext reads \"suspended\", its currentTime standing still, for"
            ' 1.5-1.8 s after resume() (0.5 s after it is made), although what it plays is not'
            ' late: how far the sound has gone is read from what was recorded',
        'full_screen':
            'Firefox in a window on Xvfb denies every full-screen request, even from a trusted'
            ' key or click with user activation ("Fullscreen request denied"), a window manager'
            ' or not',
        'enter_on_button':
            "Enter from Firefox's WebDriver BiDi on a focused button reaches it as keydown,"
            ' keypress and keyup, none prevented, but the button is never clicked',
    },
    'webkit': {
        'hide_page':
            'WebKitWebDriver opens a new tab as a window of its own beside the page, which'
            ' stays visible',
    },
}
ENGINE = os.environ.get('AFTERGLOW_ENGINE', 'chromium')
if ENGINE not in ('chromium', 'firefox', 'webkit'):
    raise SystemExit('AFTERGLOW_ENGINE is "%s": chromium, firefox or webkit' % ENGINE)


def cannot(what):
    """Why this engine cannot do what, or None when it can."""
    return CANNOT.get(ENGINE, {}).get(what)


@contextlib.contextmanager
def browser(extra_flags=(), sound=True):
    """A session of the engine AFTERGLOW_ENGINE names, its page WINDOW_SIZE;
    stops it and every process it started on the way out, printing the
    console on a failure. extra_flags: Chromium's command line; sound=False:
    an engine in a window is given no sound device."""
    # A test run out of time is sent SIGTERM: clean up as on any failure.
    signal.signal(signal.SIGTERM, _terminated)
    if ENGINE == 'chromium':
        import web_chromium as engine
        started = engine.session(extra_flags)
    elif ENGINE == 'firefox':
        import web_firefox as engine
        started = engine.session(sound)
    else:
        import web_webkit as engine
        started = engine.session()
    with started as session:
        try:
            session.fit_viewport(*WINDOW_SIZE)
            yield session
        except Failure:
            with contextlib.suppress(Failure):
                session.print_console()
            raise
        finally:
            PAGE_SCRIPTS.clear()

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
def served_copy(dist, leave_out=None, types=None):
    """Serves a copy of dist, without leave_out if given, so that a case may
    change it, with served's types; yields its base URL."""
    if not os.path.isfile(os.path.join(dist, 'index.html')):
        raise Failure('%s/index.html is missing (make web builds it)' % dist)
    with tempfile.TemporaryDirectory(prefix='afterglow-web-') as work:
        copy = os.path.join(work, 'afterglow-web')
        shutil.copytree(dist, copy)
        if leave_out:
            os.remove(os.path.join(copy, leave_out))
        with served(copy, types) as url:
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

"""Headless Chromium through chromedriver: a script preloaded, touches and
the console read through chromedriver's own calls (the DevTools protocol and
its log)."""

import collections
import contextlib
import os
import re
import tempfile
import time

from web_driver import W3CSession, WINDOW_SIZE, marked, program, w3c_driver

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


class ChromiumSession(W3CSession):
    engine = 'Chromium'

    def __init__(self, driver_url, session_id, profile):
        super().__init__(driver_url, session_id)
        self.profile = profile

    def preload(self, source):
        """Runs source in every page opened from now on, before the page's own
        scripts."""
        self.cdp('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def touch(self, kind, x=None, y=None, at=None):
        """One touch event of one finger, as a touch screen sends it: kind is
        touchStart, touchMove or touchEnd; at, when it happened (time.time())."""
        points = [] if kind == 'touchEnd' else [{'x': x, 'y': y, 'id': 1}]
        event = {'type': kind, 'touchPoints': points, 'timestamp': at or time.time()}
        self.cdp('Input.dispatchTouchEvent', event)

    def cdp(self, command, params=None):
        return self._do('POST', '/goog/cdp/execute', {'cmd': command, 'params': params or {}})

    def new_console_entries(self):
        return self._do('POST', '/se/log', {'type': 'browser'})

    def cpu_seconds(self):
        """CPU seconds used so far by each kind of browser process (gpu-process,
        renderer, utility, browser for the first one)."""
        totals = collections.Counter()
        for pid, args in marked(self.profile).items():
            # Chromium rewrites its helpers' command lines into one string.
            line = ' '.join(args)
            typed = re.search(r'--type=([\w-]+)', line)
            kind = typed.group(1) if typed else 'crashpad' if 'crashpad' in line else 'browser'
            with contextlib.suppress(OSError), open('/proc/%d/stat' % pid) as stat:
                # utime and stime, the 14th and 15th fields, counted after the name.
                fields = stat.read().rsplit(')', 1)[1].split()
                totals[kind] += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
        return totals


@contextlib.contextmanager
def session(extra_flags):
    driver = program('CHROMEDRIVER', 'chromedriver', 'chromium-driver')
    chromium = program('CHROMIUM', 'chromium', 'chromium')
    profile = tempfile.mkdtemp(prefix='afterglow-chromium-')
    options = {'binary': chromium,
               'args': CHROMIUM_FLAGS + list(extra_flags) +
               ['--window-size=%d,%d' % WINDOW_SIZE, '--user-data-dir=' + profile]}
    caps = {'browserName': 'chrome', 'goog:chromeOptions': options,
            'goog:loggingPrefs': {'browser': 'ALL'}}
    with w3c_driver('chromedriver', [driver], caps, profile) as (driver_url, session_id):
        yield ChromiumSession(driver_url, session_id, profile)

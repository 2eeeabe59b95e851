"""WebKit (the engine of Safari) as WebKitGTK's MiniBrowser in a window on a
private X server, through WebKitWebDriver. Its driver has no call to preload
a script or read the console: the test's web server puts the scripts at the
top of each page (web_driver.PAGE_SCRIPTS), the first of them keeping what
reaches the console for the session to read."""

import contextlib
import glob
import os
import tempfile

from web_driver import PAGE_SCRIPTS, Failure, W3CSession, program, w3c_driver
from web_screen import x_server

# The console's entries, and errors no console call reports (a script that
# throws, a file that does not load), kept in the page, at Chromium's levels.
CONSOLE_KEEPER = r"""
(() => {
  const kept = window.afterglowConsole = [];
  const levels = { error: 'SEVERE', warn: 'WARNING', log: 'INFO', info: 'INFO', debug: 'INFO' };
  for (const [name, level] of Object.entries(levels)) {
    const original = console[name].bind(console);
    console[name] = (...args) => {
      kept.push({ level, message: args.map(String).join(' ') });
      original(...args);
    };
  }
  addEventListener('error', (event) => kept.push({ level: 'SEVERE', message: event.message ||
    ('could not load ' + (event.target.src || event.target.href)) }), true);
  addEventListener('unhandledrejection', (event) =>
    kept.push({ level: 'SEVERE', message: 'unhandled rejection: ' + event.reason }));
})();
"""


def minibrowser():
    found = sorted(glob.glob('/usr/lib/*/webkit2gtk-4.*/MiniBrowser'))
    if not found:
        raise Failure('MiniBrowser not found (apt-get install webkit2gtk-driver)')
    return found[-1]


class WebKitSession(W3CSession):
    engine = 'WebKit'

    def preload(self, source):
        PAGE_SCRIPTS.append(source)

    def new_console_entries(self):
        return self.script('return window.afterglowConsole ? afterglowConsole.splice(0) : []')


@contextlib.contextmanager
def session():
    driver = program('WEBKITWEBDRIVER', 'WebKitWebDriver', 'webkit2gtk-driver')
    profile = tempfile.mkdtemp(prefix='afterglow-webkit-')
    caps = {'webkitgtk:browserOptions': {'binary': minibrowser(), 'args': ['--automation', '--autoplay-policy=allow']}}
    with x_server() as display:
        # The profile's folders as home: nothing the machine's own WebKit kept
        # is read or changed.
        env = dict(os.environ, DISPLAY=display, HOME=profile,
                   XDG_CACHE_HOME=os.path.join(profile, 'cache'),
                   XDG_DATA_HOME=os.path.join(profile, 'data'))
        PAGE_SCRIPTS.append(CONSOLE_KEEPER)
        with w3c_driver('WebKitWebDriver', [driver], caps, profile, env) as (url, session_id):
            yield WebKitSession(url, session_id)

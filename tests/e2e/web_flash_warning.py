#!/usr/bin/env python3
"""The page's start screen shows the flash report's warning before the first
frame: usage web_flash_warning.py DIST_DIR FLASH_REPORT

The text is the report's "Warning: " line, word for word, above the start
button; a report without one shows nothing there.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_driver import Failure, browser, served  # noqa: E402


def report_warning(path):
    with open(path) as report:
        for line in report:
            if line.startswith('Warning: '):
                return line.rstrip('\n')
    return ''


def check(dist, wanted):
    with served(dist) as url, browser() as session:
        session.open(url)
        session.wait_state('ready', 120)
        text, shown, above_start = session.script(
            'const line = document.getElementById("flash-warning");'
            'const start = document.getElementById("start");'
            'return [line.textContent, !line.hidden && line.offsetHeight > 0,'
            ' line.getBoundingClientRect().bottom <= start.getBoundingClientRect().top]')
        if wanted and (text != wanted or not shown or not above_start):
            raise Failure('the start screen shows %r (shown: %s, above the start button: %s), '
                          'not the report\'s warning %r' % (text, shown, above_start, wanted))
        if not wanted and shown:
            raise Failure('the report warns of nothing, but the start screen shows %r' % text)
        errors = [entry for entry in session.console() if entry.get('level') == 'SEVERE']
        if errors:
            raise Failure('console errors: %s' % errors)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        check(os.path.abspath(sys.argv[1]), report_warning(sys.argv[2]))
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    print('PASS: flash warning')
    return 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""How much of afterglow.js never runs, in headless Chromium: usage
  web-unused.py DIST_DIR [LONGEST]
Loads the page to its start button (what an audit of the page's load sees),
then plays it: a pause and resume, a jump, a scene skipped, Escape and play
again. Reports the bytes of afterglow.js no function ever ran in, at the start
button and over the whole visit, and the LONGEST (default 15) stretches never
run, each with its first characters.
"""

import os
import sys
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import web_driver  # noqa: E402

# WebDriver's key values: Space, Right, Space, 5, Page Down, Escape.
KEYS = [' ', '\ue014', ' ', '5', '\ue00f', '\ue00c']


def ran(coverage, size):
    """A byte a script: 1 where a function that ran covers it."""
    marks = bytearray(size)
    script = next((s for s in coverage if s['url'].endswith('/afterglow.js')), None)
    if script is None:
        raise web_driver.Failure('no coverage of afterglow.js')
    ranges = [r for f in script['functions'] for r in f['ranges']]
    # Outer ranges first: an inner one says what ran inside it.
    for r in sorted(ranges, key=lambda r: r['startOffset'] - r['endOffset']):
        marks[r['startOffset']:r['endOffset']] = bytes([r['count'] > 0]) * (r['endOffset'] -
                                                                         r['startOffset'])
    return marks


def never_run(marks):
    """(length, offset) of each stretch no function ran in, longest first."""
    stretches, at = [], 0
    while at < len(marks):
        end = at
        while end < len(marks) and not marks[end]:
            end += 1
        if end > at:
            stretches.append((end - at, at))
        at = end + 1
    return sorted(stretches, reverse=True)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist = sys.argv[1]
    longest = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    with open(os.path.join(dist, 'afterglow.js'), encoding='utf-8') as script:
        source = script.read()
    with web_driver.served(dist) as url, web_driver.browser() as session:
        session.cdp('Profiler.enable')
        session.cdp('Profiler.startPreciseCoverage', {'callCount': True, 'detailed': False})
        session.open(url)
        session.wait_state('ready', 120)
        at_load = ran(session.cdp('Profiler.takePreciseCoverage')['result'], len(source))
        session.click('#start')
        time.sleep(5)
        for key in KEYS:
            session.press(key)
            time.sleep(1)
        session.click('#again')
        time.sleep(3)
        # Each take counts from the one before.
        later = ran(session.cdp('Profiler.takePreciseCoverage')['result'], len(source))
    visit = bytearray(a | b for a, b in zip(at_load, later))
    print('afterglow.js: %d bytes' % len(source))
    print('  never run at the start button: %d bytes' % (len(source) - sum(at_load)))
    print('  never run over the visit:      %d bytes' % (len(source) - sum(visit)))
    for length, at in never_run(visit)[:longest]:
        print('  %7d  %s' % (length, source[at:at + 70].replace('\n', ' ')))
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except web_driver.Failure as failure:
        print('web-unused: %s' % failure, file=sys.stderr)
        sys.exit(1)

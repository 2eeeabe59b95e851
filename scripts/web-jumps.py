#!/usr/bin/env python3
"""Far jumps on the web build in headless Chromium, in the style of
afterglow-render --bench-jumps: usage web-jumps.py DIST_DIR [PLAYED_SECONDS]
Loads the page, clicks start, lets it play PLAYED_SECONDS (default 5), then
jumps far forward through the bar's seek (each time past what the run has
played) and reports the milliseconds from the command to the first animation
frame whose bar shows the target (median, p90, max), measured on the page.
"""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import web_driver  # noqa: E402

# Fractions of the timeline, each beyond the one before: every jump lands on
# frames no jump has reached.
TARGETS = [0.15, 0.25, 0.35, 0.45, 0.55, 0.62, 0.7, 0.78, 0.85, 0.92]

JUMP = '''
const fraction = arguments[0];
const view = Module.afterglowPage.transport.view;
const wanted = Math.round(fraction * view.lengthMs);
window.afterglowJump = null;
const began = performance.now();
Module._afterglow_seek_fraction(fraction);
(function landed() {
  if (Math.abs(view.positionMs - wanted) <= 20) window.afterglowJump = performance.now() - began;
  else requestAnimationFrame(landed);
})();
'''


def jumps(dist, played):
    times = []
    with web_driver.served(dist) as url, web_driver.browser() as session:
        web_driver.load_and_start(session, url, 300)
        time.sleep(played)
        for fraction in TARGETS:
            session.script(JUMP, fraction)
            took = web_driver.wait_for('the jump to %g' % fraction, 60,
                                       lambda: session.script('return window.afterglowJump'))
            times.append(took)
            time.sleep(0.5)
    return times


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    played = float(sys.argv[2]) if len(sys.argv) == 3 else 5
    try:
        times = jumps(os.path.abspath(sys.argv[1]), played)
    except web_driver.Failure as failure:
        print('web-jumps: %s' % failure, file=sys.stderr)
        return 1
    ordered = sorted(times)
    p90 = ordered[min(len(ordered) - 1, int(0.9 * len(ordered)))]
    print('far jumps on the page after %g s played: %d, median %.0f ms, p90 %.0f ms, max %.0f ms'
          % (played, len(times), statistics.median(times), p90, ordered[-1]))
    print('each: ' + ' '.join('%.0f' % t for t in times))
    return 0


if __name__ == '__main__':
    sys.exit(main())

"""Pacing: the page's timeline frames on displays of 60 to 240 Hz, fed
animation-frame timestamps of the test's choosing."""

import os
import random
import time

import web_driver
from web_driver import Failure, served_copy

# Pacing: animation frames replaced by ones the test fires with timestamps of
# its choosing, before the page's scripts run.
SYNTHETIC_FRAMES = r"""
(() => {
  const waiting = [];
  window.requestAnimationFrame = (callback) => waiting.push(callback);
  window.afterglowRefresh = (timestamp) => {
    const due = waiting.splice(0);
    for (const callback of due) callback(timestamp);
    return due.length;
  };
})();
"""

PACED_FPS = 60
PACING_SECONDS = 3
JITTER_MS = 0.3
# Ten intervals jittered like these measure a fast display's rate to within 1.5 %.
RATE_SLACK = 0.02


def refresh_times(hz, seconds, start=0.0, seed=0, every=1, stall=None):
    """Animation-frame timestamps of a display at hz: jittered by up to
    JITTER_MS and coarsened to 0.1 ms as browsers do; every nth refresh only
    (a page slower than its display); none within stall (from, to) ms."""
    jitter = random.Random(seed)
    times = []
    for k in range(0, int(seconds * hz), every):
        t = start + k * 1000.0 / hz
        if stall and stall[0] <= t < stall[1]:
            continue
        times.append(round(t + jitter.uniform(-JITTER_MS, JITTER_MS), 1))
    return times


# The table the program's own pacing test reads: the rates a display reports
# (no uncertainty: the page measures its own) with the frames a second and the
# refreshes a frame is shown for that each must get.
PACING_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'backends',
                            'common', 'refresh_pacing_cases.txt')


def pacing_table():
    """name: (display Hz, ?every-refresh, refreshes the page manages, a stall
    in ms, frames a second, most refreshes a frame is shown for)"""
    rows = {}
    with open(PACING_CASES) as table:
        for line in table:
            if not line.strip() or line.startswith('#'):
                continue
            hz, uncertainty, every, fps, _least, most = line.split()
            if float(uncertainty) != 0:
                continue
            name = '%s Hz%s' % (hz, ' every-refresh' if every == '1' else '')
            rows[name] = (float(hz), every == '1', 1, None, float(fps), int(most))
    rows['144 Hz, a 250 ms stall'] = (144, False, 1, (1500, 1750), PACED_FPS, 3)
    rows['144 Hz, page at every 4th refresh'] = (144, False, 4, None, PACED_FPS, 3)
    return rows


PACING_ROWS = pacing_table()


def pacing_rows(session):
    """Feeds each row's timestamps to the page's pacing (the first ones measure
    the refresh, as while the page waits for its click) and checks the timeline
    frames that run."""
    intervals = session.script('return Module.afterglowPage.pacing.MEASURED_INTERVALS')
    rows = {}
    for seed, (name, (hz, every_refresh, every, stall, _, _)) in enumerate(PACING_ROWS.items()):
        measuring = refresh_times(hz, (intervals + 1) / hz, seed=seed)
        start = measuring[-1] + 500
        playing = refresh_times(hz, PACING_SECONDS, start, seed, every,
                                stall and (start + stall[0], start + stall[1]))
        rows[name] = (measuring, playing, every_refresh)
    results = session.script("""
        const pacing = Module.afterglowPage.pacing;
        const results = {};
        for (const [name, [measuring, playing, everyRefresh]] of Object.entries(arguments[0])) {
          const pacer = pacing.createPacer(pacing.refreshInterval(measuring), everyRefresh);
          results[name] = [pacer.frameRate, playing.filter((t) => pacer.refresh(t))];
        }
        return results;""", rows)
    faults = []
    for name, (hz, every_refresh, every, stall, wanted, most_refreshes) in PACING_ROWS.items():
        (num, den), frames = results[name]
        playing = rows[name][1]
        paced = most_refreshes > 1
        fps = len(frames) / PACING_SECONDS
        # Most in any half second: a burst of catching up shows here.
        most = max((sum(1 for t in frames if first <= t < first + 500) for first in frames),
                   default=0)
        print('  %-36s %4d refreshes -> %3d frames: %5.1f frames/s, at most %d in 0.5 s;'
              ' seek rate %d/%d' % (name, len(playing), len(frames), fps, most, num, den))
        if not paced or every > 1:
            if len(frames) != len(playing):
                faults.append('%s: expected a frame on each of the %d refreshes, saw %d'
                              % (name, len(playing), len(frames)))
        else:
            # A stall's frames are passed over, not caught up.
            seconds = PACING_SECONDS - (stall[1] - stall[0]) / 1000 if stall else PACING_SECONDS
            if abs(len(frames) - wanted * seconds) > 1:
                faults.append('%s: expected %d frames in %g s, saw %d'
                              % (name, wanted * seconds, seconds, len(frames)))
        if paced and most > PACED_FPS // 2 + 1:
            faults.append('%s: %d frames within half a second' % (name, most))
        if abs(num / den - wanted) > wanted * RATE_SLACK:
            faults.append('%s: a seek would run %d/%d frames/s, expected %g'
                          % (name, num, den, wanted))
    return faults


# The live page on synthetic frames: (query, display Hz, the seek's frames/s,
# refreshes fired after the start click, timeline frames they run). Each frame
# is drawn for real, slowly in software: a few are enough.
LIVE_PACING = [('?every-refresh', 144, 144, 0, 0), ('', 144, PACED_FPS, 36, 15)]


def live_pacing(session, url, query, hz, fps, refreshes, expected):
    """Loads the page on synthetic animation frames at hz; checks the frame
    rate its seek would read and, started, how many timeline frames the next
    refreshes run: its own measuring, pacing and loop, on the real program."""
    session.open(url + query)
    t = 0.0
    deadline = time.monotonic() + 120
    while session.page_state()[0] != 'ready':
        if session.page_state()[0] == 'failed' or time.monotonic() > deadline:
            raise Failure('%s%s: never ready, status "%s"' % (url, query, session.page_state()[1]))
        if session.script('return afterglowRefresh(arguments[0])', t):
            t += 1000.0 / hz
        else:
            time.sleep(0.05)
    num, den = session.script('return Module.afterglowPage.frameRate()')
    print('  page%-15s %d Hz: a seek runs %d/%d frames/s' % (query, hz, num, den))
    faults = []
    if abs(num / den - fps) > fps * RATE_SLACK:
        faults.append('page%s at %d Hz: a seek would run %d/%d frames/s, expected %d'
                      % (query, hz, num, den, fps))
    if refreshes:
        session.click('#start')
        session.wait_state('playing', 120)
        frames = session.script("""
            const page = Module.afterglowPage, before = page.timelineFrames;
            for (let k = 0; k < arguments[1]; ++k) {
              afterglowRefresh(arguments[0] + k * 1000 / arguments[2]);
            }
            return page.timelineFrames - before;""", t, refreshes, hz)
        print('  page%-15s %d Hz: %d refreshes ran %d timeline frames'
              % (query, hz, refreshes, frames))
        if abs(frames - expected) > 1:
            faults.append('page%s at %d Hz: expected %d timeline frames in %d refreshes, saw %d'
                          % (query, hz, expected, refreshes, frames))
    return faults


def pacing(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(SYNTHETIC_FRAMES)
        faults = []
        for row in LIVE_PACING:
            faults += live_pacing(session, url, *row)
        faults += pacing_rows(session)
        if faults:
            raise Failure('; '.join(faults))


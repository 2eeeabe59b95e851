#!/usr/bin/env python3
"""Frame rate of the web build in headless Chromium (SwiftShader WebGL): usage
  web-fps.py DIST_DIR START_SECONDS SECONDS [QUERY]
Loads the page with ?start=START_SECONDS (and &QUERY, e.g. dim-flashes), clicks
start, counts the browser's animation frames and WebGL draw calls over SECONDS
and samples the page's main thread with the
DevTools profiler, splitting its time between the GL emulation's JavaScript,
the program's wasm, the rest of afterglow.js, the browser's own work and idle,
and reports the CPU time of each browser process (SwiftShader draws in the GPU
process).
"""

import collections
import os
import sys
import time

sys.dont_write_bytecode = True   # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import web_driver  # noqa: E402

SETTLE_SECONDS = 1      # past the seek and the first frames' shader compiles
SAMPLE_MICROSECONDS = 500
# Emscripten's GL layer in afterglow.js: the entry points the program imports
# (named after themselves) and the methods of the objects behind them (which V8
# names by their own name only, so they are found by their source location).
# WebGL calls they make are charged to them.
GL_PREFIXES = ('_gl', '_emscripten_gl', 'emscriptenWebGL', 'webgl')
GL_OBJECTS = ('GL', 'GLImmediate', 'GLImmediateSetup', 'GLEmulation')
GL_ROW = 'GL emulation (JS, with its WebGL calls)'
WASM_ROW = 'program (wasm)'
RUNTIME_ROW = 'other afterglow.js (runtime, sound)'
PAGE_ROW = 'other JS (page)'
BROWSER_ROW = 'browser outside JS (layout, paint, compositing)'
GC_ROW = 'garbage collection'
IDLE_ROW = 'idle'
ROWS = [GL_ROW, WASM_ROW, RUNTIME_ROW, PAGE_ROW, BROWSER_ROW, GC_ROW, IDLE_ROW]
# V8's pseudo-frames.
SPECIAL = {'(idle)': IDLE_ROW, '(garbage collector)': GC_ROW, '(program)': BROWSER_ROW}

COUNTER = '''
window.afterglowFrames = 0;
window.afterglowDraws = 0;
(function count() { window.afterglowFrames++; requestAnimationFrame(count); })();
for (const name of ['drawArrays', 'drawElements']) {
  const draw = WebGL2RenderingContext.prototype[name];
  WebGL2RenderingContext.prototype[name] = function (...args) {
    window.afterglowDraws++;
    return draw.apply(this, args);
  };
}
'''
READ_COUNTER = ('return [window.afterglowFrames, window.afterglowDraws, performance.now(),'
                ' document.body.dataset.state]')


def gl_method_locations(session):
    """Where each method of the GL objects (and of the plain objects they hold)
    starts: {(scriptId, line, column)}, as the profiler's call frames give it."""
    def properties(object_id):
        return session.cdp('Runtime.getProperties', {'objectId': object_id, 'ownProperties': True})

    found = set()
    pending = []
    for name in GL_OBJECTS:
        value = session.cdp('Runtime.evaluate', {'expression': 'globalThis.' + name})['result']
        pending.append((value, 2))
    while pending:
        value, depth = pending.pop()
        if value.get('type') != 'object' or value.get('className') != 'Object' or depth < 0:
            continue
        for prop in properties(value['objectId'])['result']:
            member = prop.get('value', {})
            if member.get('type') == 'function':
                for internal in properties(member['objectId']).get('internalProperties', []):
                    if internal['name'] == '[[FunctionLocation]]':
                        where = internal['value']['value']
                        found.add((where['scriptId'], where['lineNumber'], where['columnNumber']))
            else:
                pending.append((member, depth - 1))
    return found


def frame_category(frame, gl_methods):
    """The category of one call frame, or None for a native call (a WebGL or DOM
    function), which belongs to its caller."""
    name, url = frame['functionName'], frame['url']
    if name in SPECIAL:
        return SPECIAL[name]
    if url.endswith('.wasm') or url.startswith('wasm://'):
        return WASM_ROW
    if url.endswith('afterglow.js'):
        where = (frame['scriptId'], frame['lineNumber'], frame['columnNumber'])
        return GL_ROW if name.startswith(GL_PREFIXES) or where in gl_methods else RUNTIME_ROW
    if url:
        return PAGE_ROW
    return None


def split_profile(profile, gl_methods):
    """Seconds per category, and seconds of self time per heaviest function."""
    nodes = {node['id']: node for node in profile['nodes']}
    parent = {child: node['id'] for node in profile['nodes'] for child in node.get('children', [])}

    # Up the stack from the sampled frame to the wasm that called it: any GL
    # frame on the way makes it GL time (helpers such as the emulation's
    # renderer objects are reached only through it); else the innermost frame
    # with a category of its own decides.
    def category(node_id):
        innermost = None
        while node_id is not None:
            found = frame_category(nodes[node_id]['callFrame'], gl_methods)
            if found == GL_ROW or (found == WASM_ROW and innermost is None):
                return found
            if found == WASM_ROW:
                break
            innermost = innermost or found
            node_id = parent.get(node_id)
        return innermost or BROWSER_ROW

    samples, deltas = profile['samples'], profile['timeDeltas']
    # Sample i lasts until the next one; the last until the profile's end.
    durations = deltas[1:] + [max(0, profile['endTime'] - profile['startTime'] - sum(deltas))]
    by_category = collections.Counter()
    by_function = collections.Counter()
    for node_id, micros in zip(samples, durations):
        row = category(node_id)
        by_category[row] += micros / 1e6
        name = nodes[node_id]['callFrame']['functionName'] or '(anonymous)'
        by_function[(name, row)] += micros / 1e6
    return by_category, by_function


def measure(dist, start, seconds, query):
    with web_driver.served(dist) as url, web_driver.browser() as session:
        web_driver.load_and_start(session, url + '?start=%g' % start + ('&' + query if query else ''),
                                  300)
        time.sleep(SETTLE_SECONDS)
        session.script(COUNTER)
        session.cdp('Profiler.enable')
        session.cdp('Profiler.setSamplingInterval', {'interval': SAMPLE_MICROSECONDS})
        session.cdp('Profiler.start')
        cpu0 = session.cpu_seconds()
        frames0, draws0, ms0, _ = session.script(READ_COUNTER)
        time.sleep(seconds)
        frames1, draws1, ms1, state = session.script(READ_COUNTER)
        cpu = session.cpu_seconds()
        cpu.subtract(cpu0)
        profile = session.cdp('Profiler.stop')['profile']
        gl_methods = gl_method_locations(session)
        severe = [e['message'] for e in session.console() if e['level'] == 'SEVERE']
    return (frames1 - frames0, draws1 - draws0, (ms1 - ms0) / 1000, state, cpu, profile,
            gl_methods, severe)


def report(start, seconds, frames, draws, elapsed, state, cpu, profile, gl_methods, severe):
    width, height = web_driver.WINDOW_SIZE
    print('afterglow in headless Chromium (SwiftShader WebGL), page %dx%d, from %g s for %g s'
          % (width, height, start, seconds))
    print('frames: %d in %.2f s = %.1f frames/s' % (frames, elapsed, frames / elapsed))
    print('WebGL draw calls: %d, %.1f a frame' % (draws, draws / max(frames, 1)))
    if state != 'playing':
        print('note: the page was "%s" at the end of the measurement, not playing' % state)
    for message in severe:
        print('console error: %s' % message)
    # The page's main thread is one of the renderer's; SwiftShader draws in the
    # GPU process.
    print('\nCPU time per browser process over the %.2f s:' % elapsed)
    for kind, spent in cpu.most_common():
        print('  %-50s %7.2f s %6.1f%% of one core' % (kind, spent, 100 * spent / elapsed))
    by_category, by_function = split_profile(profile, gl_methods)
    total = sum(by_category.values())
    print('\nmain thread, sampled every %d us over %.2f s:' % (SAMPLE_MICROSECONDS, total))
    for row in ROWS:
        print('  %-50s %7.2f s %6.1f%%' % (row, by_category[row], 100 * by_category[row] / total))
    print('\nheaviest functions (self time):')
    for (name, row), spent in by_function.most_common(12):
        print('  %-40.40s %7.2f s %6.1f%%  %s' % (name, spent, 100 * spent / total, row))


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dist = os.path.abspath(sys.argv[1])
    start, seconds = float(sys.argv[2]), float(sys.argv[3])
    query = sys.argv[4] if len(sys.argv) == 5 else ''
    try:
        report(start, seconds, *measure(dist, start, seconds, query))
    except web_driver.Failure as failure:
        print('web-fps: %s' % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())

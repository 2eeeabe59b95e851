"""Loading: the program's wasm is fetched before afterglow.js is asked for and
compiled from its stream as it arrives; served under another type, it is
compiled once it is all in, the console says so, and the page still plays."""

import web_driver
from web_driver import Failure, served_copy

# Every way a page can make a wasm module, recorded as it is called: with the
# stream or the bytes, and whether the page had asked for afterglow.js yet.
WASM_CALLS = """
window.afterglowWasm = [];
for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
  const original = WebAssembly[name];
  WebAssembly[name] = function (source, ...rest) {
    afterglowWasm.push({
      name,
      from: source instanceof WebAssembly.Module ? 'module'
          : source instanceof ArrayBuffer || ArrayBuffer.isView(source) ? 'bytes' : 'stream',
      programAsked: document.querySelector('script[src="afterglow.js"]') !== null,
    });
    return original.call(this, source, ...rest);
  };
}
"""


def calls_when_ready(session, url):
    session.open(url)
    session.wait_state('ready', 120)
    return session.script('return afterglowWasm')


def streams(dist):
    with served_copy(dist) as url, web_driver.browser() as session:
        session.preload(WASM_CALLS)
        calls = calls_when_ready(session, url)
        print('wasm calls: %s' % calls)
        wanted = [('compileStreaming', 'stream'), ('instantiate', 'module')]
        if [(call['name'], call['from']) for call in calls] != wanted:
            raise Failure('expected the wasm compiled once from its stream and instantiated'
                          ' from that module, saw %s' % calls)
        if calls[0]['programAsked']:
            raise Failure('the wasm was fetched only once afterglow.js was asked for')
        web_driver.load_and_start(session, url)

    # A server that does not say application/wasm: streaming refuses it.
    with served_copy(dist, types={'.wasm': 'application/octet-stream'}) as url, \
            web_driver.browser() as session:
        session.preload(WASM_CALLS)
        calls = calls_when_ready(session, url)
        print('wasm calls, served as octet-stream: %s' % calls)
        if not any(call['name'] == 'compile' and call['from'] == 'bytes' for call in calls):
            raise Failure('expected the wasm compiled from its bytes, saw %s' % calls)
        warnings = [entry['message'] for entry in session.console()
                    if 'afterglow.wasm compiled after its download' in entry['message']]
        if len(warnings) != 1:
            session.print_console()
            raise Failure('expected one console line saying the wasm was compiled after its'
                          ' download, saw %d' % len(warnings))
        web_driver.load_and_start(session, url)

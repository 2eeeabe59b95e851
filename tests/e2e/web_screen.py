"""What a browser in a window needs of its own: an X server, so that its window
never shows in the window cases' reads of the suite's screen, and a sound
server with a null sink, a sound device with nobody listening."""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from web_driver import Failure

# Larger than any viewport a case asks for, with room for the window's frame.
SCREEN = '1600x1000x24'


def _stop(process):
    for sig in (signal.SIGTERM, signal.SIGKILL):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, sig)
        try:
            process.wait(5)
            return
        except subprocess.TimeoutExpired:
            continue


@contextlib.contextmanager
def x_server():
    """A private Xvfb; yields its DISPLAY. It picks a free display number and
    writes it to -displayfd once it takes connections."""
    read, write = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', SCREEN,
                               '-nolisten', 'tcp'], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, start_new_session=True)
    os.close(write)
    try:
        number = b''
        deadline = time.monotonic() + 20
        while not number.endswith(b'\n') and time.monotonic() < deadline:
            if select.select([read], [], [], 0.5)[0]:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            raise Failure('Xvfb did not start (apt-get install xvfb)')
        yield ':' + number.decode().strip()
    finally:
        os.close(read)
        _stop(server)


@contextlib.contextmanager
def sound_server():
    """A private PulseAudio with only a null sink; yields its PULSE_SERVER."""
    home = tempfile.mkdtemp(prefix='afterglow-pulse-')
    socket = os.path.join(home, 'native')
    log = open(os.path.join(home, 'pulseaudio.log'), 'w+')
    # Its own home and runtime folder: nothing of the machine's own sound
    # setup is read, and no other server is found or started.
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home)
    server = subprocess.Popen(
        ['pulseaudio', '--daemonize=no', '-n', '--exit-idle-time=-1', '--disable-shm=true',
         '--use-pid-file=false', '--log-target=stderr',
         '-L', 'module-native-protocol-unix socket=%s auth-anonymous=1' % socket,
         '-L', 'module-null-sink sink_name=nobody'],
        env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
        start_new_session=True)
    try:
        deadline = time.monotonic() + 20
        while not os.path.exists(socket):
            if server.poll() is not None or time.monotonic() > deadline:
                log.seek(0)
                raise Failure('pulseaudio did not start (apt-get install pulseaudio): %s'
                              % log.read().strip()[-500:])
            time.sleep(0.05)
        yield 'unix:' + socket
    finally:
        _stop(server)
        log.close()
        shutil.rmtree(home, ignore_errors=True)

"""The native renderer's frames, the reference the page's jumps and steps are
held to: afterglow-render of the native build, at the controls' frame rate."""

import os
import subprocess

import web_driver
from web_driver import Failure

# The page is made to measure a 60 Hz display, so that its frames are these.
CONTROL_FPS = 60
RENDER = os.path.join('bin', 'afterglow-render')   # of the native build: the tests' folder


def frame_ms(frame):
    return frame * 1000 // CONTROL_FPS


def ms_frame(ms):
    """The frame on screen at a position the view gives."""
    return -(-ms * CONTROL_FPS // 1000)


def render_program():
    program = os.path.abspath(RENDER)
    if not os.access(program, os.X_OK):
        raise Failure('%s not found: run from the native build folder' % program)
    return program


def native_scene_starts():
    """The first frame of each scene at 60 frames/s, from afterglow-render --log."""
    done = subprocess.run([render_program(), '--log', '--fps', str(CONTROL_FPS)],
                          capture_output=True, text=True)
    rows = [line.split() for line in done.stdout.splitlines()[1:] if line.strip()]
    if done.returncode != 0 or not rows:
        raise Failure('afterglow-render --log failed: %s' % done.stderr.strip())
    return [int(row[1]) for row in rows]


def native_still(folder, frame, dimmed=False):
    """The rgb24 pixels of the native renderer's frame at 60 frames/s, with
    flashing dimmed or not."""
    seconds = frame_ms(frame) / 1000
    done = subprocess.run([render_program(), '--frames', folder, '--fps', str(CONTROL_FPS),
                           '--at', '%.3f' % seconds] + (['--dim-flashes'] if dimmed else []),
                          capture_output=True, text=True)
    path = os.path.join(folder, 't%08.3f.png' % seconds)
    if done.returncode != 0 or not os.path.isfile(path):
        raise Failure('afterglow-render --at %.3f failed: %s' % (seconds, done.stderr.strip()))
    with open(path, 'rb') as still:
        return web_driver.decode_png(still.read())


def scene_of(frame, starts):
    return sum(1 for start in starts if start <= frame)


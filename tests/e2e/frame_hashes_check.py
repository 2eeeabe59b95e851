#!/usr/bin/env python3
"""Every picture of the runs given equals the uninterrupted plain run's frame
of its reading: usage frame_hashes_check.py PLAIN RUN [RUN...]

Each file is afterglow-render --frame-hashes output, a line a picture: "RATE
FRAME HASH", " dimmed" after a picture the dimming composed. PLAIN must hold
every frame of each of its rates from 0 to the last. Of each RUN, at each rate,
every frame from its first picture's to the plain run's last must have been
shown (a backward jump shows some twice: each is compared), and every picture
not dimmed must be the plain run's. Says how many pictures each run compared.
"""

import sys


class Failure(Exception):
    pass


def read(path):
    """{rate: [(frame, hash, dimmed), ...]} in the order shown."""
    rates = {}
    try:
        with open(path) as lines:
            for number, line in enumerate(lines, 1):
                if line.startswith('#'):
                    continue
                fields = line.split()
                if len(fields) not in (3, 4) or (len(fields) == 4 and fields[3] != 'dimmed'):
                    raise Failure('%s:%d: not a frame hash line: %r' % (path, number, line))
                rates.setdefault(fields[0], []).append((int(fields[1]), fields[2], len(fields) == 4))
    except OSError as error:
        raise Failure('cannot read %s: %s' % (path, error.strerror))
    if not rates:
        raise Failure('%s holds no pictures' % path)
    return rates


def plain_frames(path):
    plain = {}
    for rate, pictures in read(path).items():
        frames = {}
        for frame, value, dimmed in pictures:
            if dimmed or frame in frames:
                raise Failure('%s is not a plain run: frame %d at %s is %s' % (
                    path, frame, rate, 'dimmed' if dimmed else 'shown twice'))
            frames[frame] = value
        if sorted(frames) != list(range(len(frames))):
            raise Failure('%s at %s lacks frames between 0 and %d' % (path, rate, max(frames)))
        plain[rate] = frames
    return plain


def frame_time(rate, frame):
    num, den = (int(part) for part in rate.split('/'))
    return frame * 1000 * den // num / 1000


def check(plain, path):
    faults = []
    for rate, pictures in read(path).items():
        if rate not in plain:
            raise Failure('%s has pictures at %s frames/s, which the plain run has not' % (path, rate))
        reference = plain[rate]
        last = max(reference)
        first = min(frame for frame, _, _ in pictures)
        missing = sorted(set(range(first, last + 1)) - {frame for frame, _, _ in pictures})
        if missing:
            faults.append('%s at %s: frames %d to %d were not all shown (first missing: %d)' % (
                path, rate, first, last, missing[0]))
        compared = dimmed_count = 0
        for frame, value, dimmed in pictures:
            if dimmed:
                dimmed_count += 1
                continue
            compared += 1
            if reference.get(frame) != value:
                faults.append('%s at %s: frame %d (%.3f s) differs from the plain run\'s' % (
                    path, rate, frame, frame_time(rate, frame)))
        print('%s at %s frames/s: %d pictures compared with the plain run, frames %d to %d '
              '(%d dimmed pictures not compared)' % (path, rate, compared, first, last, dimmed_count))
    return faults


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        plain = plain_frames(sys.argv[1])
        faults = [fault for path in sys.argv[2:] for fault in check(plain, path)]
    except Failure as failure:
        print('FAIL: %s' % failure)
        return 1
    for fault in faults[:40]:
        print('FAIL: %s' % fault)
    if len(faults) > 40:
        print('FAIL: and %d more' % (len(faults) - 40))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

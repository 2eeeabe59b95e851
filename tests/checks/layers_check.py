#!/usr/bin/env python3
"""Checks the include arrows of src/ against the rooms' one-way order.

  layers_check.py SRC_DIR            fails (status 1) on a forbidden arrow or a circle
  layers_check.py SRC_DIR --report   also prints lines per folder and the arrows

A file's room is its first folder under src/ (backends/<x> for back ends).
A circle is counted between source files: a file that includes a header uses
every file that defines a function the header declares, unless it defines one
of them itself (then the header is its own interface).
"""
import collections
import pathlib
import re
import sys

# Which rooms a room may include from (its own is always allowed).
ALLOWED = {
    "gl": set(),
    "media": set(),
    "seek": {"gl"},
    "runtime": {"seek", "media", "gl"},
    "backends/common": {"runtime", "gl", "media"},
    "backends/sdl": {"runtime", "gl", "media"},
    "backends/window": {"backends/common", "backends/sdl", "runtime", "gl", "media"},
    "backends/web": {"backends/common", "runtime", "gl", "media"},
    "backends/offscreen": {"runtime", "gl", "media"},
    "backends/system": set(),
    "effects": {"runtime", "gl"},
    "scenes": {"effects", "runtime"},
    "app": {"scenes", "effects", "runtime", "seek", "backends/system"},
}
# Narrower still: of some rooms only these headers may be seen from outside.
ONLY = {
    # Scenes and effects see what they draw with, not the seek or the back ends.
    ("scenes", "runtime"): {"runtime/runtime.h", "runtime/load_flags.h"},
    ("effects", "runtime"): {"runtime/runtime.h", "runtime/load_flags.h"},
    # Back ends see the runtime only through the contract they fulfil.
    ("backends/common", "runtime"): {"runtime/backend.h"},
    ("backends/sdl", "runtime"): {"runtime/backend.h"},
    ("backends/window", "runtime"): {"runtime/backend.h"},
    ("backends/web", "runtime"): {"runtime/backend.h"},
    ("backends/offscreen", "runtime"): {"runtime/backend.h"},
}
# Inside the seek room only the recorder listens to GL.
GL_IN_SEEK = {"seek/survey_recorder.cpp", "seek/survey_recorder.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Functions at the top level, declared in a header (ending in ';') or defined in
# a source file (ending in '{'); the code keeps both at column 0.
TOP_FUNCTION = re.compile(r'^(?![ #/}])[^;{}()]*?\b(~?\w+)\s*\(([^;{}]*?)\)\s*(?:const\s*)?([;{])',
                          re.M)


def room_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "backends" else parts[0]


def functions(text, end):
    return {m.group(1) for m in TOP_FUNCTION.finditer(text) if m.group(3) == end}


def scan(src):
    files = {}
    for f in sorted(src.rglob("*")):
        if f.suffix in (".h", ".cpp"):
            rel = f.relative_to(src).as_posix()
            files[rel] = f.read_text(encoding="utf-8")
    return files


def resolve(includer, name, files):
    """An include as a path under src/, or None for one outside it."""
    if name in files:
        return name
    sibling = str(pathlib.PurePosixPath(includer).parent / name)
    return sibling if sibling in files else None


def check(files):
    faults = []
    arrows = collections.Counter()
    declared = {p: functions(t, ";") for p, t in files.items() if p.endswith(".h")}
    defined = {p: functions(t, "{") for p, t in files.items() if p.endswith(".cpp")}
    uses = collections.defaultdict(set)
    for path, text in files.items():
        here = room_of(path)
        for name in INCLUDE.findall(text):
            target = resolve(path, name, files)
            if target is None:
                continue
            there = room_of(target)
            promised = declared.get(target, set())
            if not promised & defined.get(path, set()):
                uses[path] |= {c for c, d in defined.items() if c != path and d & promised}
            if there == here:
                continue
            arrows[(here, there)] += 1
            if here not in ALLOWED or there not in ALLOWED[here]:
                faults.append(f"{path}: {here} may not include {target}")
            elif (here, there) in ONLY and target not in ONLY[(here, there)]:
                faults.append(f"{path}: {here} sees only {sorted(ONLY[(here, there)])} of {there}, "
                              f"not {target}")
            elif here == "seek" and there == "gl" and path not in GL_IN_SEEK:
                faults.append(f"{path}: only the survey's recorder sees gl/")
    for circle in circles(uses):
        faults.append("circle of includes: " + " -> ".join(circle + [circle[0]]))
    return faults, arrows


def circles(graph):
    """Strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def report(files, arrows):
    lines = collections.Counter()
    for path, text in files.items():
        lines[room_of(path)] += text.count("\n")
    print("lines per room:")
    for room in sorted(lines):
        print(f"  {room:20} {lines[room]:6}")
    print("include arrows (from -> to: includes):")
    for (a, b), n in sorted(arrows.items()):
        print(f"  {a:20} -> {b:20} {n:4}")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    files = scan(pathlib.Path(sys.argv[1]))
    faults, arrows = check(files)
    if "--report" in sys.argv:
        report(files, arrows)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The source tree's walls, read from the includes of every file under src/.

A capability's own files are rules in standard C++: they include no Qt or
QScintilla header and nothing of a ui/ folder. Only the frame (app/) may
include the frame; base/ leans on nothing else. The program's entry point
(app/kestova.cpp) is the one file outside a ui/ folder that may reach Qt.

Every folder sits on a layer (LAYERS, lowest first) and includes only from
its own layer or below. A unit is X.h with X.cpp; no unit may lead back to
itself through the headers its files include, directly or by a chain."""
import pathlib
import re
import sys

# Lowest first. A new folder takes the lowest layer above everything it
# includes.
LAYERS = [
    ['base'],
    ['files', 'colouring', 'search', 'diagnostics'],
    ['settings', 'output'],
    ['editor', 'run'],
    ['build', 'testcases', 'interactions', 'unittests'],
    # The resident compiler asks the interactions' helper finder for its jar.
    ['compiler'],
    ['checking'],
    ['base/ui', 'colouring/ui'],
    # The file-name helpers of files/ui serve the text control; its disk
    # watch follows editor windows.
    ['editor/ui', 'files/ui'],
    ['search/ui', 'output/ui'],
    ['diagnostics/ui', 'compiler/ui'],
    ['build/ui', 'run/ui', 'interactions/ui', 'unittests/ui'],
    ['checking/ui'],
    ['testcases/ui'],
    ['app', 'app/ui'],
]
layer_of = {folder: n for n, folders in enumerate(LAYERS) for folder in folders}

src = pathlib.Path(sys.argv[1])
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
qt = re.compile(r'^(Q[A-Za-z]*|Qsci/.*|Qt[A-Za-z]*/.*)$')


def folder(parts):
    """The layer's name of a file: its capability, with /ui for a window."""
    return parts[0] + ('/ui' if 'ui' in parts[1:-1] else '')


def unit(name):
    return str(pathlib.PurePosixPath(name).with_suffix(''))


faults = []
uses = {}  # unit -> {unit it includes a header of: the file that does}
for path in sorted(src.rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    rel = path.relative_to(src)
    capability, in_ui = rel.parts[0], 'ui' in rel.parts[1:-1]
    entry = rel.as_posix() == 'app/kestova.cpp'
    own = folder(rel.parts)
    if own not in layer_of:
        faults.append(f'{rel}: its folder {own}/ has no layer in LAYERS')
    for kind, name in include.findall(path.read_text(encoding='utf-8')):
        if kind == '<':
            if qt.match(name) and not (in_ui or entry):
                faults.append(f'{rel}: includes <{name}>, but only windows may use Qt')
            continue
        parts = name.split('/')
        if not (src / name).exists():
            faults.append(f'{rel}: includes "{name}", which is no file under src/')
            continue
        if 'ui' in parts[1:-1] and not (in_ui or entry):
            faults.append(f'{rel}: includes the window header "{name}" from a rule')
        if parts[0] == 'app' and capability != 'app':
            faults.append(f'{rel}: includes the frame\'s "{name}"')
        if capability == 'base' and parts[0] != 'base':
            faults.append(f'{rel}: base/ includes "{name}" from above it')
        theirs = folder(parts)
        if not entry and own in layer_of and layer_of.get(theirs, -1) > layer_of[own]:
            faults.append(f'{rel}: includes "{name}" from {theirs}/, a layer above {own}/')
        if unit(name) != unit(rel.as_posix()):
            uses.setdefault(unit(rel.as_posix()), {}).setdefault(unit(name), rel.as_posix())

# Include loops: Tarjan's strongly connected components over the units; each
# one of more than one unit is a loop, told as one chain through it.
index, low, stack, on_stack, loops = {}, {}, [], set(), []


def visit(u):
    index[u] = low[u] = len(index)
    stack.append(u)
    on_stack.add(u)
    for v in uses.get(u, {}):
        if v not in index:
            visit(v)
            low[u] = min(low[u], low[v])
        elif v in on_stack:
            low[u] = min(low[u], index[v])
    if low[u] == index[u]:
        component = []
        while True:
            v = stack.pop()
            on_stack.discard(v)
            component.append(v)
            if v == u:
                break
        if len(component) > 1:
            loops.append(set(component))


sys.setrecursionlimit(10000)
for u in sorted(uses):
    if u not in index:
        visit(u)


def chain(start, members):
    """A path from start back to itself inside the loop, as file -> header steps."""
    paths = {start: []}
    queue = [start]
    while queue:
        u = queue.pop(0)
        for v, by in sorted(uses.get(u, {}).items()):
            if v not in members:
                continue
            step = paths[u] + [f'{by} includes {v}.h']
            if v == start:
                return step
            if v not in paths:
                paths[v] = step
                queue.append(v)
    return []


for members in loops:
    faults.append(f'include loop among {", ".join(sorted(members))}: ' + '; '.join(chain(min(members), members)))

for fault in faults:
    print(fault)
print(f'layout: {len(faults)} faults')
sys.exit(1 if faults else 0)

#!/usr/bin/env python3
"""The source tree's walls, read from the includes of every file under src/.

A capability's own files are rules in standard C++: they include no Qt or
QScintilla header and nothing of a ui/ folder. Only the frame (app/) may
include the frame; base/ leans on nothing else. The program's entry point
(app/kestova.cpp) is the one file outside a ui/ folder that may reach Qt."""
import pathlib
import re
import sys

src = pathlib.Path(sys.argv[1])
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
qt = re.compile(r'^(Q[A-Za-z]*|Qsci/.*|Qt[A-Za-z]*/.*)$')
faults = []
for path in sorted(src.rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    rel = path.relative_to(src)
    capability, in_ui = rel.parts[0], 'ui' in rel.parts[1:-1]
    entry = rel.as_posix() == 'app/kestova.cpp'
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
for fault in faults:
    print(fault)
print(f'layout: {len(faults)} faults')
sys.exit(1 if faults else 0)

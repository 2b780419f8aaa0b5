#!/usr/bin/env python3
"""Fails when a file of the update engine includes a header from a layer above
its own. The layers, lowest first, are read from the line of README.md that
starts with "Layers:", so the rule and its description cannot drift apart."""
import pathlib
import re
import sys

engine = pathlib.Path(__file__).resolve().parent
layers_line = next(line for line in (engine / "README.md").read_text().splitlines()
                   if line.startswith("Layers:"))
layers = re.findall(r"`([a-z]+)/`", layers_line)
rank = {name: index for index, name in enumerate(layers)}
# Test rigs sit above every layer: they may include anything, and nothing of the
# engine itself may include them.
rank["testing"] = len(layers)
include = re.compile(r'^\s*#\s*include\s+"update/engine/([a-z]+)/')

faults = []
folders = [path for path in engine.iterdir() if path.is_dir()]
for folder in folders:
    if folder.name not in rank:
        faults.append(f"{folder.name}/: a folder that README.md's layers do not name")
        continue
    for path in folder.rglob("*"):
        if path.suffix not in (".h", ".cpp"):
            continue
        own = rank["testing"] if "tests" in path.relative_to(engine).parts else rank[folder.name]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = include.match(line)
            if match and rank.get(match.group(1), len(rank)) > own:
                faults.append(f"{path.relative_to(engine)}:{number}: includes the higher layer "
                              f"{match.group(1)}/")
for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)

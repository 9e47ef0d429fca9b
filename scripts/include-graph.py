#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and checks it.

Each arrow "a -> b (n)" says that n files in src/a include a header of src/b.
A ui/ subfolder counts as a folder of its own ("views/ui"), since window code
sits above the logic beside it.

With --check FILE, the arrows are checked against the layer table of FILE
(ARCHITECTURE.md): a folder may include any folder of a lower layer, and
folders of its own layer only where the layer's row says "each other"; the
table of known exceptions names arrows that are allowed all the same. A
header in the table of internal headers is included only from its own
folder. Every arrow against the tables and every such include is printed,
and the exit code is 1 when there is one.
"""
import argparse
import os
import re
import sys
from collections import Counter

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The folder a path below src/ belongs to, or None for src/ itself."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    return parts[0] + "/ui" if "ui" in parts[1:-1] else parts[0]


def graph(src):
    """The arrows between folders with their counts, and every include of a
    header from another folder as (including file, header)."""
    arrows = Counter()
    foreign = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cc", ".h")):
                continue
            path = os.path.join(root, name)
            origin = folder_of(os.path.relpath(path, src).replace(os.sep, "/"))
            if origin is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = folder_of(included)
                if target and target != origin and os.path.isdir(
                        os.path.join(src, target.split("/")[0])):
                    arrows[(origin, target)] += 1
                    foreign.append((os.path.relpath(path, src), included))
    return arrows, foreign


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def folders_in(cell):
    return re.findall(r"`([^`]+)`", cell)


def read_table(path):
    """Layers by folder, the layers whose folders include each other, and
    the allowed exceptions, from the map's tables.

    The layer table is the one whose header starts with "Layer"; its second
    column names the folders in backticks ("`store/`", "`*/ui/`"), its third
    says "each other" where they may include each other. The exception
    table is the one whose header starts with "From"; its first two columns
    name an arrow's ends.
    """
    layers, webs, exceptions, internal = {}, set(), set(), set()
    kind = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.lstrip().startswith("|"):
                kind = None
                continue
            row = cells(line)
            if kind is None:
                kind = {"Layer": "layer", "From": "exception",
                        "Internal header": "internal"}.get(row[0], "other")
                continue
            if set(row[0]) <= set("-: "):
                continue
            if kind == "layer":
                for name in folders_in(row[1]):
                    layers[name.rstrip("/")] = int(row[0])
                if "each other" in row[2]:
                    webs.add(int(row[0]))
            elif kind == "internal":
                internal.update(folders_in(row[0]))
            elif kind == "exception":
                for a in folders_in(row[0]):
                    for b in folders_in(row[1]):
                        exceptions.add((a.rstrip("/"), b.rstrip("/")))
    return layers, webs, exceptions, internal


def layer_of(layers, folder):
    if folder in layers:
        return layers[folder]
    if folder.endswith("/ui") and "*/ui" in layers:
        return layers["*/ui"]
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(here, "..", "src"))
    parser.add_argument("--check", metavar="FILE",
                        help="check the arrows against the layer table in FILE")
    args = parser.parse_args()

    arrows, foreign = graph(args.src)
    if not args.check:
        for (a, b), n in sorted(arrows.items()):
            print(f"{a} -> {b} ({n})")
        return 0

    layers, webs, exceptions, internal = read_table(args.check)
    bad = []
    for (a, b), n in sorted(arrows.items()):
        la, lb = layer_of(layers, a), layer_of(layers, b)
        if la is None or lb is None:
            missing = a if la is None else b
            bad.append(f"{a} -> {b} ({n}): {missing} is in no layer of {args.check}")
        elif (lb > la or (lb == la and la not in webs)) and (a, b) not in exceptions:
            bad.append(f"{a} -> {b} ({n}): layer {la} includes layer {lb}")
    for path, header in foreign:
        if header in internal:
            bad.append(f"{path} includes {header}, internal to its folder")
    known = sorted(e for e in exceptions if e in arrows)
    for a, b in known:
        print(f"known exception: {a} -> {b} ({arrows[(a, b)]})")
    for line in bad:
        print(f"against the layers: {line}")
    print(f"{len(arrows)} arrows, {len(known)} known exceptions, {len(bad)} against the layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

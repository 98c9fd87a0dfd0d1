#!/usr/bin/env python3
"""Counts the includes between the folders of src/ (and engine/) and finds circles between them.

    tools/layers/include_graph.py [--root DIR] [--fail-on-cycle]

Prints one line per pair of folders (from -> to: count), then every circle between folders with
the files that close it. With --fail-on-cycle the exit status is 1 when there is a circle, so a
check can keep the folders layered.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path, root):
    rel = os.path.relpath(path, root)
    parts = rel.split(os.sep)
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    return parts[0]


def included_folder(name):
    parts = name.split("/")
    return parts[0] if len(parts) > 1 else None


def scan(root):
    edges = defaultdict(lambda: defaultdict(list))
    for top in ("src", "engine"):
        for base, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(base, f)
                source = folder_of(path, root)
                with open(path, encoding="utf-8", errors="replace") as text:
                    for line in text:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = included_folder(m.group(1))
                        if target and target != source:
                            edges[source][target].append(os.path.relpath(path, root))
    return edges


def cycles(edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in list(edges):
        if v not in index:
            visit(v)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--fail-on-cycle", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    edges = scan(root)
    for source in sorted(edges):
        for target in sorted(edges[source]):
            print(f"{source:8} -> {target:8} {len(edges[source][target]):4}")
    groups = cycles(edges)
    for group in groups:
        print("circle: " + " <-> ".join(group))
        for a in group:
            for b in group:
                if b in edges.get(a, {}):
                    print(f"  {a} -> {b}: " + ", ".join(sorted(set(edges[a][b]))[:6]) +
                          (" ..." if len(set(edges[a][b])) > 6 else ""))
    if not groups:
        print("no circle between folders")
    return 1 if groups and args.fail_on_cycle else 0


if __name__ == "__main__":
    sys.exit(main())

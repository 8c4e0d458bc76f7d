#!/usr/bin/env python3
"""Prints the tables of doc/benchmarks.md from one run of bench/run.sh, in
Markdown: for new outputs and for existing ones, each shape's median for
dd, and every other command's as a ratio to it, the one base of both
tables. Usage: tables.py DATA_DIR SHAPE..."""
import json
import statistics
import sys

COLUMNS = {
    "new": ["layerstamp", "cat", "floor", "unix2dos", "sed", "perl", "awk"],
    "existing": ["layerstamp", "cat", "floor", "turns", "truncation"],
}
HEADINGS = {"turns": "copy by turns", "truncation": "truncation alone"}
KINDS = {"lf-50": "LF 50", "crlf-50": "CR LF 50", "lf-4k": "LF 4 KiB", "lf-8": "LF 8"}

data, shapes = sys.argv[1], sys.argv[2:]
for outputs, columns in COLUMNS.items():
    rows = []
    for shape in shapes:
        with open(f"{data}/{shape}-{outputs}.json") as f:
            results = json.load(f)["results"]
        medians = {r["command"]: statistics.median(r["times"]) for r in results}
        kind, _, size = shape.rpartition("-")
        cells = [f"{KINDS.get(kind, kind)}, {size.removesuffix('m')} MiB",
                 f"{medians['dd']:.3f} s"]
        cells += [f"{medians[c] / medians['dd']:.2f}" if c in medians else "" for c in columns]
        rows.append(cells)
    used = [c for i, c in enumerate(columns) if any(r[2 + i] for r in rows)]
    keep = [i for i, c in enumerate(columns) if c in used]
    print(f"| to {outputs} outputs | dd | " +
          " | ".join(HEADINGS.get(c, c) for c in used) + " |")
    print("|---" * (2 + len(used)) + "|")
    for r in rows:
        print("| " + " | ".join(r[:2] + [r[2 + i] for i in keep]) + " |")
    print()

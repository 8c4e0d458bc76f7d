#!/usr/bin/env python3
"""Prints, for each result file of alternate.py, the median of every command,
its ratios to the medians of dd and of the write floor in the same run, and
its CPU time (user and system, the mean of the runs)."""
import json
import statistics
import sys

for path in sys.argv[1:]:
    with open(path) as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    cpu = {r["command"]: r["user"] + r["system"] for r in results}
    cells = []
    for command, median in medians.items():
        ratios = "".join(f"{median / medians[to]:.2f} x {to}, " for to in ("dd", "floor")
                         if to in medians and command != to)
        cells.append(f"{command} {median:.3f} s ({ratios}cpu {cpu[command]:.3f} s)")
    print(f"    {path.rsplit('/', 1)[-1].removesuffix('.json'):<22} " + ", ".join(cells))

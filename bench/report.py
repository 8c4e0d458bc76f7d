#!/usr/bin/env python3
"""Prints, for each hyperfine result file, the median of every command, its
ratio to dd's median in the same run, and its CPU time (user and system, the
mean of the runs)."""
import json
import statistics
import sys

for path in sys.argv[1:]:
    with open(path) as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    cpu = {r["command"]: r["user"] + r["system"] for r in results}
    floor = medians.get("dd")
    cells = []
    for command, median in medians.items():
        ratio = f" {median / floor:.2f} x dd," if floor and command != "dd" else ""
        cells.append(f"{command} {median:.3f} s ({ratio} cpu {cpu[command]:.3f} s)".replace("( ", "("))
    print(f"    {path.rsplit('/', 1)[-1].removesuffix('.json'):<22} " + ", ".join(cells))

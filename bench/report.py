#!/usr/bin/env python3
"""Prints, for each result file of alternate.py, one line a command: its
median wall time, that as a ratio to dd's median in the same run (the one
base of every table), and its CPU time (user and system, the mean of the
runs). Where dd takes under 20 ms, the start of a process is most of every
figure, and a note says so."""
import json
import statistics
import sys

STARTUP_DOMINATES = 0.020  # seconds

for path in sys.argv[1:]:
    with open(path) as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    runs = len(results[0]["times"])
    name = path.rsplit("/", 1)[-1].removesuffix(".json")
    shape, _, outputs = name.rpartition("-")
    print(f"  {shape}, to {outputs} outputs (medians of {runs} rounds):")
    for r in results:
        median = medians[r["command"]]
        ratio = f"{median / medians['dd']:6.2f} x dd" if "dd" in medians else ""
        print(f"    {r['command']:<12} {median:8.3f} s {ratio}   "
              f"cpu {r['user'] + r['system']:7.3f} s")
    if "dd" in medians and medians["dd"] < STARTUP_DOMINATES:
        print(f"    (dd takes {medians['dd'] * 1000:.1f} ms: at this size the start of a "
              "process is most of each time)")

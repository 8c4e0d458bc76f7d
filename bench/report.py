#!/usr/bin/env python3
"""Prints the median of each command that hyperfine timed, and its ratio to dd."""
import json
import statistics
import sys

for path in sys.argv[1:]:
    with open(path) as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    floor = medians.get("dd")
    print(f"  {path.rsplit('/', 1)[-1]}:")
    for command, median in medians.items():
        ratio = f"{median / floor:6.2f} x dd" if floor else ""
        print(f"    {command:<12} {median:8.3f} s  {ratio}")

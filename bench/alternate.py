#!/usr/bin/env python3
"""Times commands in alternating rounds: each round runs every command once,
each after its own preparation, starting one command further on than the
round before, so that a machine that slows or speeds up during the run
weighs on every command alike. One round first warms the caches and is not
counted. Writes the times as hyperfine's JSON does (each command's wall
times, and its mean user and system CPU time), for report.py and chart.py.

Usage: alternate.py RUNS OUT.json NAME PREPARE COMMAND [NAME PREPARE COMMAND]...
PREPARE is a shell command run before each timed run ("" for none);
COMMAND is split into words, as a shell would, and run without one."""
import json
import os
import shlex
import subprocess
import sys
import time


def timed(words):
    """Runs a command; its wall time and its CPU time, user and system."""
    started = time.perf_counter()
    child = subprocess.Popen(words, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"alternate.py: {shlex.join(words)} failed")
    return wall, usage.ru_utime, usage.ru_stime


def main():
    runs, out, spec = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    if len(spec) % 3 != 0 or not spec:
        sys.exit(__doc__)
    commands = [(spec[i], spec[i + 1], shlex.split(spec[i + 2])) for i in range(0, len(spec), 3)]
    times = {name: [] for name, _, _ in commands}
    user = {name: 0.0 for name, _, _ in commands}
    system = {name: 0.0 for name, _, _ in commands}
    for round_number in range(runs + 1):
        start = round_number % len(commands)
        for name, prepare, words in commands[start:] + commands[:start]:
            if prepare:
                subprocess.run(prepare, shell=True, check=True)
            wall, user_time, system_time = timed(words)
            if round_number == 0:
                continue  # the warm-up round
            times[name].append(wall)
            user[name] += user_time / runs
            system[name] += system_time / runs
    results = [{"command": name, "times": times[name], "user": user[name],
                "system": system[name]} for name, _, _ in commands]
    with open(out, "w") as f:
        json.dump({"results": results}, f)


main()

#!/usr/bin/env python3
"""Draws the main comparison of bench/run.sh as an SVG: for each shape, to a
new output, the median of every command as a ratio to dd's in the same
run, one bar each, on a scale of powers of ten, with a legend that says
what each bar is. Usage: chart.py OUT.svg SHAPE-new.json..."""
import json
import math
import statistics
import sys
from html import escape

# What each command is, in the legend; a command not here is not drawn.
LEGEND = {
    "layerstamp": "layerstamp: the header line, then the input as DOS text",
    "baseline": "baseline: another build of layerstamp",
    "dd": "dd bs=64k: a copy of the input, translating nothing",
    "cat": "cat: a copy, likewise",
    "floor": "floor: the output's bytes written from memory; nothing can beat it",
    "unix2dos": "unix2dos: LF to CR LF, with printf for the header",
    "sed": "sed: likewise, GNU sed",
    "perl": "perl -pe: likewise",
    "awk": "awk: likewise, mawk or gawk",
}
COLOURS = {"layerstamp": "#1f6feb", "baseline": "#8c959f", "dd": "#2da44e",
           "cat": "#bf8700", "floor": "#cf222e", "unix2dos": "#8250df", "sed": "#bc4c00",
           "perl": "#0a7480", "awk": "#6e7781"}
KINDS = {"lf-50": "LF, 50-byte lines", "crlf-50": "CR LF, 50-byte lines",
         "lf-4k": "LF, 4 KiB lines", "lf-8": "LF, 8-byte lines"}


def title_of(path):
    """'lf-50-256m-new.json' as 'LF, 50-byte lines, 256 MiB'."""
    shape = path.rsplit("/", 1)[-1].removesuffix("-new.json")
    kind, _, size = shape.rpartition("-")
    return f"{KINDS.get(kind, kind)}, {size.removesuffix('m')} MiB"


def halo(text, x, y, anchor="start"):
    """A label that stays legible over the lines of the grid."""
    return (f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}" stroke="#fff" '
            f'stroke-width="3" paint-order="stroke">{escape(text)}</text>')


out, paths = sys.argv[1], sys.argv[2:]
rows = []
startup = False  # whether dd took so little that the start of a process was most of it
for path in paths:
    with open(path) as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    rows.append((title_of(path), {c: m / medians["dd"] for c, m in medians.items()
                                  if c in LEGEND}))
    startup = startup or medians["dd"] < 0.020
commands = [c for c in LEGEND if any(c in r for _, r in rows)]

bar, gap, left, width, label_room = 13, 16, 195, 440, 60
# The scale runs between the ticks (1, 2 or 5 times a power of ten) that
# hold every ratio, with room for the longest bar's label.
ticks = [m * 10.0 ** k for k in range(-3, 4) for m in (1, 2, 5)]
low = max(t for t in ticks if t <= min(min(r.values()) for _, r in rows))
high = min(t for t in ticks if t >= max(max(r.values()) for _, r in rows) * 1.05)
decades = math.log10(high / low)


def x_of(ratio):
    return left + math.log10(ratio / low) / decades * width


legend_top = 40
chart_top = legend_top + len(commands) * 16 + 24
height = chart_top + sum(len(r) * bar + gap for _, r in rows) + 24 + (16 if startup else 0)
svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + label_room}" '
       f'height="{height}" font-family="sans-serif" font-size="12">',
       f'<rect width="100%" height="100%" fill="#fff"/>',
       '<text x="4" y="20" font-weight="bold">Time to a new output, as a ratio to dd\'s '
       'in the same run (shorter is faster; powers of ten)</text>']
for i, command in enumerate(commands):
    y = legend_top + i * 16
    svg.append(f'<rect x="4" y="{y}" width="12" height="10" fill="{COLOURS[command]}"/>')
    svg.append(f'<text x="22" y="{y + 9}">{escape(LEGEND[command])}</text>')

bottom = height - 24 - (16 if startup else 0)
for tick in (t for t in ticks if low <= t <= high):
    x = x_of(tick)
    power_of_ten = math.log10(tick).is_integer()
    dash = "" if power_of_ten else ' stroke-dasharray="2,3"'
    svg.append(f'<line x1="{x:.1f}" y1="{chart_top - 6}" x2="{x:.1f}" y2="{bottom}" '
               f'stroke="{"#000" if tick == 1 else "#d0d7de"}"{dash}/>')
    svg.append(f'<text x="{x:.1f}" y="{bottom + 14}" text-anchor="middle">'
               f'{tick:g}{" = dd" if tick == 1 else ""}</text>')
if startup:
    svg.append(f'<text x="4" y="{height - 6}">dd took under 20 ms: at these sizes the start '
               'of a process is most of each time</text>')

y = chart_top
for title, ratios in rows:
    svg.append(halo(title, 4, y + bar * len(ratios) / 2 + 4))
    for command in commands:
        if command not in ratios:
            continue
        end = x_of(ratios[command])
        svg.append(f'<rect x="{left}" y="{y}" width="{end - left:.1f}" height="{bar - 2}" '
                   f'fill="{COLOURS[command]}"/>')
        svg.append(halo(f"{ratios[command]:.2f}", end + 3, y + bar - 3))
        y += bar
    y += gap
svg.append("</svg>")
with open(out, "w") as f:
    f.write("\n".join(svg) + "\n")

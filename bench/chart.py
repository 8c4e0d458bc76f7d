#!/usr/bin/env python3
"""Draws the main comparison of bench/run.sh as an SVG: for each shape, to a
new output, the median of every command as a ratio to dd's in the same
run, one bar each. Usage: chart.py DATA_DIR OUT.svg"""
import json
import statistics
import sys
from html import escape

SHAPES = [("lf-50", "LF, 50-byte lines"), ("crlf-50", "CR LF, 50-byte lines"),
          ("lf-4k", "LF, 4 KiB lines"), ("lf-8", "LF, 8-byte lines"),
          ("lf-50-1g", "LF, 50-byte lines, 1 GiB")]
COLOURS = {"layerstamp": "#1f6feb", "baseline": "#8c959f", "dd": "#2da44e",
           "cat": "#bf8700", "floor": "#cf222e", "turns": "#8250df"}

data, out = sys.argv[1], sys.argv[2]
rows = []
for shape, title in SHAPES:
    with open(f"{data}/{shape}-new.json") as f:
        results = json.load(f)["results"]
    medians = {r["command"]: statistics.median(r["times"]) for r in results}
    rows.append((title, {c: m / medians["dd"] for c, m in medians.items()}))

commands = list(rows[0][1])
bar, gap, left, width = 14, 18, 190, 420
most = max(max(r.values()) for _, r in rows) * 1.1
height = 40 + len(rows) * (len(commands) * bar + gap) + 30
svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 60}" height="{height}" '
       'font-family="sans-serif" font-size="12">',
       f'<text x="4" y="20" font-weight="bold">median time to a new output, as a ratio '
       'to dd in the same run (shorter is faster)</text>']
y = 40
for title, ratios in rows:
    svg.append(f'<text x="4" y="{y + bar * len(commands) / 2 + 4}">{escape(title)}</text>')
    for command in commands:
        w = ratios[command] / most * width
        svg.append(f'<rect x="{left}" y="{y}" width="{w:.1f}" height="{bar - 2}" '
                   f'fill="{COLOURS.get(command, "#57606a")}"/>')
        svg.append(f'<text x="{left + w + 4:.1f}" y="{y + bar - 4}">{escape(command)} '
                   f'{ratios[command]:.2f}</text>')
        y += bar
    y += gap
one = left + width / most
svg.append(f'<line x1="{one:.1f}" y1="30" x2="{one:.1f}" y2="{y - gap}" stroke="#000" '
           'stroke-dasharray="3,3"/>')
svg.append(f'<text x="{one + 3:.1f}" y="{y}">1 = dd</text>')
svg.append("</svg>")
with open(out, "w") as f:
    f.write("\n".join(svg) + "\n")

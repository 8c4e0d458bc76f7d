#!/usr/bin/env python3
"""Times LSTAMP.COM under DOSBox against the least a DOS stamp can do
(FLOOR.COM) and against a copy of the bytes through DOS (BINCOPY.COM), by
the emulated clock: TICKS.COM reads the BIOS tick count and the timer's
counter before and after each command. Every command runs once a round,
each round starting one command further on, in one start of DOSBox per
cycle setting and medium (a mounted host directory, or a FAT hard disk
image made with mtools). Each output is checked against the stamp it must
be. Then the room left in LSTAMP.COM's segment (from its link map) and the
deepest stack of a run, a dry run and the help (STACKUSE.COM).

Usage: dos_bench.py LSTAMP.COM HELPERS_DIR ROUNDS "CYCLES..." "MIB..." "MEDIA..."
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

TIMER_HZ = 1193182
SHAPES = [("lf-50", 50, b"\n"), ("crlf-50", 50, b"\r\n"), ("lf-8", 8, b"\n")]
COMMANDS = ["LSTAMP", "FLOOR", "BINCOPY"]
OUTPUT_OF = {"LSTAMP": "STAMP.OUT", "FLOOR": "FLOOR.OUT", "BINCOPY": "COPY.OUT"}
CYLINDERS, HEADS, SECTORS = 400, 16, 63  # a hard disk image of 197 MiB


def text(size, line, end):
    """Lines of `line` bytes with their ends, `size` bytes in all."""
    letters = b"abcdefghijklmnopqrstuvwxyz0123456789 .,;:"
    body = bytes(letters[i % len(letters)] for i in range(line - len(end)))
    whole = (body + end) * (size // line + 1)
    return whole[:size]


def stamp_of(data):
    return b"L\r\n" + data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def emulated_seconds(before, after):
    """Seconds between two readings "TTTTTTTT CCCC": ticks of 65,536
    counts, and a counter that counts down through each tick."""
    def counts(reading):
        ticks, counter = reading.split()
        return int(ticks, 16) * 65536 + (65536 - int(counter, 16)) % 65536
    return (counts(after) - counts(before)) / TIMER_HZ


def directories(sizes):
    for shape, line, end in SHAPES:
        for mib in sizes:
            yield f"{shape}-{mib}m", (shape, line, end, mib)


def short_name(index):
    return f"S{index:02d}"


def batch(sizes, rounds, drive):
    lines = ["@ECHO OFF", "TICKS /M >NUL"]
    names = [name for name, _ in directories(sizes)]
    for r in range(rounds):
        order = COMMANDS[r % len(COMMANDS):] + COMMANDS[:r % len(COMMANDS)]
        for i, name in enumerate(names):
            lines += [f"{drive}:", f"CD \\{short_name(i)}"]
            for command in order:
                # A new output each time: DOSBox's FAT driver has crashed
                # when rounds of large outputs were written over.
                lines += [f"IF EXIST {OUTPUT_OF[command]} DEL {OUTPUT_OF[command]}",
                          f"ECHO {r} {name} {command}>>C:\\TIMES.TXT",
                          "C:\\TICKS >>C:\\TIMES.TXT", f"C:\\{command}",
                          "C:\\TICKS >>C:\\TIMES.TXT"]
    for i, name in enumerate(names[:1]):
        lines += [f"{drive}:", f"CD \\{short_name(i)}"]
        for words, what in (("", "a run"), ("-n", "a dry run"), ("/?", "the help")):
            lines += [f"C:\\STACKUSE {words} >>C:\\STACK.TXT"]
    lines.append("C:")
    return "\r\n".join(lines) + "\r\n"


def hard_disk_image(path, files):
    """A FAT16 hard disk image of one partition, holding `files` (path in
    the image: bytes)."""
    total = CYLINDERS * HEADS * SECTORS
    part = path + ".part"
    with open(part, "wb") as f:
        f.truncate((total - SECTORS) * 512)
    subprocess.run(["mformat", "-i", part, "-h", str(HEADS), "-s", str(SECTORS),
                    "-H", str(SECTORS), "::"], check=True)
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in files.items():
            parts = name.split("/")
            if len(parts) > 1:
                subprocess.run(["mmd", "-D", "s", "-i", part, "::" + parts[0]],
                               stderr=subprocess.DEVNULL)
            local = os.path.join(scratch, "f")
            with open(local, "wb") as f:
                f.write(data)
            subprocess.run(["mcopy", "-o", "-i", part, local, "::" + name], check=True)
    def chs(lba):
        c, h, s = lba // (HEADS * SECTORS), (lba // SECTORS) % HEADS, lba % SECTORS + 1
        return bytes([h, ((c >> 2) & 0xC0) | s, c & 0xFF])
    mbr = bytearray(512)
    mbr[446:462] = (bytes([0x80]) + chs(SECTORS) + bytes([0x06]) + chs(total - 1)
                    + SECTORS.to_bytes(4, "little") + (total - SECTORS).to_bytes(4, "little"))
    mbr[510:512] = b"\x55\xAA"
    with open(path, "wb") as disk, open(part, "rb") as f:
        disk.write(bytes(mbr) + bytes(512 * (SECTORS - 1)))
        while chunk := f.read(1 << 20):
            disk.write(chunk)
    os.remove(part)


def image_file(path, name):
    offset = f"{path}@@{SECTORS * 512}"
    return subprocess.run(["mcopy", "-n", "-i", offset, "::" + name, "-"],
                          check=True, capture_output=True).stdout


def run_dosbox(box, cycles, image):
    conf = os.path.join(box, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(f"[cpu]\ncore=normal\ncycles=fixed {cycles}\n[dosbox]\nmemsize=4\n"
                "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n")
    command = ["dosbox", "-conf", conf, "-c", "mount c c"]
    if image:
        command += ["-c", f"imgmount d {image} -size 512,{SECTORS},{HEADS},{CYLINDERS} -t hdd"]
    command += ["-c", "c:", "-c", "CALL BENCH.BAT", "-c", "exit"]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(command, cwd=box, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=7200, check=True)


def one_setting(lstamp, helpers, rounds, cycles, sizes, medium):
    inputs = {}
    with tempfile.TemporaryDirectory() as box:
        c = os.path.join(box, "c")
        os.makedirs(c)
        for name in ("TICKS", "FLOOR", "BINCOPY", "STACKUSE"):
            with open(os.path.join(helpers, name + ".COM"), "rb") as f:
                open(os.path.join(c, name + ".COM"), "wb").write(f.read())
        open(os.path.join(c, "LSTAMP.COM"), "wb").write(open(lstamp, "rb").read())
        files = {}
        for i, (name, (shape, line, end, mib)) in enumerate(directories(sizes)):
            data = text(mib << 20, line, end)
            inputs[name] = data
            files[f"{short_name(i)}/IN.TXT"] = data
            files[f"{short_name(i)}/SPECFIL.LST"] = b"L in.txt stamp.out\r\n"
        image = None
        drive = "C"
        if medium == "image":
            image = os.path.join(box, "disk.img")
            hard_disk_image(image, files)
            drive = "D"
        else:
            for path, data in files.items():
                os.makedirs(os.path.join(c, os.path.dirname(path)), exist_ok=True)
                open(os.path.join(c, path), "wb").write(data)
        open(os.path.join(c, "BENCH.BAT"), "w", newline="").write(batch(sizes, rounds, drive))
        run_dosbox(box, cycles, image)

        for i, (name, _) in enumerate(directories(sizes)):
            for command, output in OUTPUT_OF.items():
                path = f"{short_name(i)}/{output}"
                made = image_file(image, path) if image else open(os.path.join(c, path), "rb").read()
                want = inputs[name] if command == "BINCOPY" else stamp_of(inputs[name])
                if made != want:
                    sys.exit(f"{command} on {name} ({medium}, {cycles} cycles): wrong output")
        times = {}
        lines = open(os.path.join(c, "TIMES.TXT")).read().split("\n")
        for at in range(0, len(lines) - 2, 3):
            _, name, command = lines[at].split()
            times.setdefault((name, command), []).append(
                emulated_seconds(lines[at + 1], lines[at + 2]))
        stack = open(os.path.join(c, "STACK.TXT")).read()
    return times, stack


def room_in_segment(lstamp):
    """The build's own account of LSTAMP.COM's size and its segment's room,
    from the link map beside it (src/platform/dos/segment_room.cmake)."""
    script = os.path.join(os.path.dirname(__file__), "..", "src", "textio", "dos",
                          "segment_room.cmake")
    said = subprocess.run(["cmake", f"-DCOM={lstamp}",
                           "-DMAP=" + os.path.join(os.path.dirname(lstamp), "LSTAMP.MAP"),
                           "-P", script], check=True, capture_output=True, text=True)
    return said.stderr.strip()


def main():
    lstamp, helpers, rounds, cycles_list, sizes, media = sys.argv[1:7]
    rounds = int(rounds)
    sizes = [int(s) for s in sizes.split()]
    print(room_in_segment(lstamp))
    stack_said = None
    for cycles in cycles_list.split():
        for medium in media.split():
            times, stack = one_setting(lstamp, helpers, rounds, int(cycles), sizes, medium)
            stack_said = stack_said or stack
            print(f"\n{medium}, cycles=fixed {cycles}, median of {rounds} alternating rounds "
                  "(emulated seconds):\n")
            print("| input | LSTAMP | floor | LSTAMP / floor | binary copy |")
            print("|---|---|---|---|---|")
            for name, _ in directories(sizes):
                lstamp_s, floor_s, copy_s = (statistics.median(times[(name, c)]) for c in COMMANDS)
                print(f"| {name} | {lstamp_s:.2f} | {floor_s:.2f} | {lstamp_s / floor_s:.2f} | "
                      f"{copy_s:.3f} |")
    depths = re.findall(r"(\d+) bytes of stack", stack_said)
    print("\nDeepest stack: " + "; ".join(
        f"{what} {int(depth):,} bytes" for what, depth in zip(("a run", "a dry run", "the help"), depths)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the benchmark's inputs into a directory, one directory a shape,
each with its specfil.lst naming big.txt -> big.out, and named by its size
in MiB (lf-50-256m):

  lf-50-Nm    LF line ends, lines of 0 to 100 bytes (50 on average), MIB
  crlf-50-Nm  the same text with CR LF line ends
  lf-4k-Nm    LF line ends, lines of 4 KiB
  lf-8-Nm     LF line ends, lines of 8 bytes
  lf-50-Nm    as lf-50, of LARGE_MIB
  small       many files of 2 KiB, CR LF, named in one list

Usage: make_data.py DIR MIB LARGE_MIB PAIRS"""
import os
import random
import sys

MIB = 1024 * 1024


def lines(size, shortest, longest, seed):
    """Lines of random letters, as long as asked, `size` bytes in all; no
    block of it repeats, so that nothing learns its line ends."""
    rng = random.Random(seed)
    letters = b"abcdefghijklmnopqrstuvwxyz0123456789 .,;:-_ABCDEFGHIJ"
    blob = rng.randbytes(size).translate(bytes(letters[i % len(letters)] for i in range(256)))
    out = bytearray()
    taken = 0
    while len(out) < size:
        length = rng.randint(shortest, longest)
        out += blob[taken:taken + length]
        out += b"\n"
        taken = (taken + length) % (size - longest)
    cut = out.rindex(b"\n", 0, size) + 1
    return bytes(out[:cut])


def write_file(path, size, shortest, longest, seed, crlf=False):
    # 8 MiB of distinct lines, written again and again: far more than any
    # cache or predictor holds.
    # As many chunks as make `size` bytes of text; CR LF text is longer.
    chunk = lines(min(size, 8 * MIB), shortest, longest, seed)
    count = max(1, round(size / len(chunk)))
    if crlf:
        chunk = chunk.replace(b"\n", b"\r\n")
    with open(path, "wb") as out:
        for _ in range(count):
            out.write(chunk)


def shape(where, name, size, shortest, longest, crlf=False):
    run = os.path.join(where, name)
    os.makedirs(run, exist_ok=True)
    write_file(os.path.join(run, "big.txt"), size, shortest, longest, 1, crlf)
    with open(os.path.join(run, "specfil.lst"), "wb") as lst:
        lst.write(b"BENCH\r\nbig.txt big.out\r\n")


def main():
    where, mib, large_mib, pairs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    os.makedirs(where, exist_ok=True)
    shape(where, f"lf-50-{mib}m", mib * MIB, 0, 100)
    shape(where, f"crlf-50-{mib}m", mib * MIB, 0, 100, crlf=True)
    shape(where, f"lf-4k-{mib}m", mib * MIB, 4095, 4095)
    shape(where, f"lf-8-{mib}m", mib * MIB, 7, 7)
    shape(where, f"lf-50-{large_mib}m", large_mib * MIB, 0, 100)

    small = os.path.join(where, "small")
    os.makedirs(small, exist_ok=True)
    piece = lines(2048, 0, 100, 2).replace(b"\n", b"\r\n")[:2048]
    with open(os.path.join(small, "specfil.lst"), "wb") as lst:
        lst.write(b"BENCH\r\n")
        for i in range(pairs):
            with open(os.path.join(small, f"in{i}.txt"), "wb") as f:
                f.write(piece)
            lst.write(f"in{i}.txt out{i}.txt\r\n".encode())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the benchmark's inputs into a directory: a large text file with LF
line ends, the same with CR LF, and many small files named in one list."""
import os
import random
import sys

MIB = 1024 * 1024


def text_block(size, seed):
    """Lines of words, 1 to 120 bytes long, as prose or code would have them."""
    rng = random.Random(seed)
    words = ["layer", "stamp", "copper", "via", "net", "pad", "trace", "x", "0.25mm",
             "GND", "VCC", "drill", "outline", "silk", "mask", "top", "bottom", "ref"]
    lines, total = [], 0
    while total < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(0, 18)))[:120]
        lines.append(line)
        total += len(line) + 1
    return ("\n".join(lines) + "\n").encode()[:size]


def write_repeated(path, block, size):
    with open(path, "wb") as out:
        for _ in range(size // len(block)):
            out.write(block)


def main():
    where, big_mib, pairs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(where, exist_ok=True)
    block = text_block(MIB, 1)
    block = block[: block.rindex(b"\n") + 1]
    crlf_block = block.replace(b"\n", b"\r\n")

    for name, data in (("lf", block), ("crlf", crlf_block)):
        run = os.path.join(where, name)
        os.makedirs(run, exist_ok=True)
        write_repeated(os.path.join(run, "big.txt"), data, big_mib * MIB)
        with open(os.path.join(run, "specfil.lst"), "wb") as lst:
            lst.write(b"BENCH\r\nbig.txt big.out\r\n")

    small = os.path.join(where, "small")
    os.makedirs(small, exist_ok=True)
    piece = crlf_block[:2048]
    with open(os.path.join(small, "specfil.lst"), "wb") as lst:
        lst.write(b"BENCH\r\n")
        for i in range(pairs):
            with open(os.path.join(small, f"in{i}.txt"), "wb") as f:
                f.write(piece)
            lst.write(f"in{i}.txt out{i}.txt\r\n".encode())


if __name__ == "__main__":
    main()

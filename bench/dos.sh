#!/usr/bin/env bash
# Times LSTAMP.COM under DOSBox by the emulated clock, against the least a
# DOS stamp can do and a copy of the bytes through DOS, in alternating
# rounds, on a mounted directory and on a FAT hard disk image, for LF and
# CR LF text of 50-byte lines and LF text of 8-byte lines; then the room in
# its segment and its deepest stack (bench/dos_bench.py says how).
# Settings: BENCH_ROUNDS (5), BENCH_CYCLES ("3000 50000"), BENCH_MIB ("1 4"),
# BENCH_MEDIA ("mount image"). Takes LSTAMP.COM's path, build/dos/LSTAMP.COM
# by default (its LSTAMP.MAP beside it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lstamp=${1:-$root/build/dos/LSTAMP.COM}
bash "$root/scripts/install-deps.sh" clang dosbox mtools python3
helpers=$(mktemp -d)
trap 'rm -rf "$helpers"' EXIT
# The helpers: real-mode programs of one segment, loaded at 100h.
for source in "$root"/bench/dos/*.S; do
    name=$(basename "$source" .S | tr a-z A-Z)
    clang --target=i686-linux-gnu -m16 -march=i386 -c "$source" -o "$helpers/$name.o"
    ld -m elf_i386 -Ttext=0x100 --oformat=binary -e _start "$helpers/$name.o" -o "$helpers/$name.COM"
done
python3 "$root/bench/dos_bench.py" "$lstamp" "$helpers" "${BENCH_ROUNDS:-5}" \
    "${BENCH_CYCLES:-3000 50000}" "${BENCH_MIB:-1 4}" "${BENCH_MEDIA:-mount image}"

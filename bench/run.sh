#!/usr/bin/env bash
# Times layerstamp on data that this script makes, each shape against
# `dd bs=64k` copying the same file in the same alternating rounds
# (alternate.py): LF text of 50-byte, 4 KiB and 8-byte lines, CR LF text, a
# large file, and many small pairs, to new outputs and to existing ones,
# beside cat, the write floor of one process (the output's bytes written
# from memory alone) and the copy by turns (turn_taking_copy.cpp, an
# experiment that doc/benchmarks.md tells of), and for existing outputs the
# truncation alone; to new outputs of the smaller files, also beside the
# tools a user might pick instead (peers.sh: unix2dos, sed, perl, awk).
# Prints medians with their ratios to dd, the CPU time of each, system
# calls per pair, peak resident memory and the speed of the translations
# alone.
# Settings: BENCH_MIB (256), BENCH_LARGE_MIB (1024), BENCH_PAIRS (10000),
# BENCH_RUNS (9), BENCH_DATA (a directory under TMPDIR), BUILD_DIR,
# BENCH_BASELINE: another layerstamp program, timed beside this one in every
# run (as "baseline"), to compare two builds, and BENCH_CHART: where the
# chart of the comparison to new outputs goes (an SVG, drawn by chart.py).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build/bench}
data=${BENCH_DATA:-${TMPDIR:-/tmp}/layerstamp-bench}
mib=${BENCH_MIB:-256}
large_mib=${BENCH_LARGE_MIB:-1024}
pairs=${BENCH_PAIRS:-10000}
runs=${BENCH_RUNS:-9}
baseline=${BENCH_BASELINE:-}

missing=()
for tool in strace:strace /usr/bin/time:time cmake:cmake ninja:ninja-build \
            g++:g++ python3:python3; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(libbenchmark-dev)
command -v unix2dos >/dev/null || missing+=(dos2unix)
if ((${#missing[@]})); then
    as_root=()
    [ "$(id -u)" = 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERSTAMP_TESTS=OFF \
    -DLAYERSTAMP_BENCHMARKS=ON >/dev/null
cmake --build "$build" >/dev/null
bin="$build/layerstamp"
# The programs timed, a name and a command each.
programs=(layerstamp "$bin")
[ -z "$baseline" ] || programs+=(baseline "$baseline")

made="$mib $large_mib $pairs"
if [ "$(cat "$data/made" 2>/dev/null)" != "$made" ]; then
    echo "making the data in $data"
    rm -rf "$data"
    python3 "$here/make_data.py" "$data" "$mib" "$large_mib" "$pairs"
    echo "$made" > "$data/made"
fi

# The shapes of one file, by their sizes; the large one once, if it is larger.
shapes=("lf-50-${mib}m" "crlf-50-${mib}m" "lf-4k-${mib}m" "lf-8-${mib}m")
[ "$large_mib" = "$mib" ] || shapes+=("lf-50-${large_mib}m")
large=lf-50-${large_mib}m

# Times the programs, dd, cat, the floor (the output's bytes written from
# memory alone, 256 KiB a call) and the copy by turns in alternating rounds
# over one shape's directory; to new outputs of the smaller files, the
# peers too (at the large size, a round of them would take minutes), each
# checked to make layerstamp's bytes. To existing outputs, the truncation
# alone is timed too: an open that truncates an output of the same size,
# written back to disk.
time_shape() {
    local shape=$1 outputs=$2
    local prepare='sync'
    [ "$outputs" = existing ] || prepare="rm -f ./*.out; sync"
    local bytes
    bytes=$(cd "$data/$shape" && "$bin" >/dev/null && stat -c %s big.out)
    local spec=() i
    for ((i = 0; i < ${#programs[@]}; i += 2)); do
        spec+=("${programs[i]}" "$prepare" "${programs[i + 1]}")
    done
    spec+=(dd "$prepare" 'dd if=big.txt of=copy.out bs=64k status=none')
    spec+=(cat "$prepare" "sh -c 'cat big.txt > copy.out'")
    spec+=(floor "$prepare" "$build/bench/layerstamp_write_floor floor.out $bytes")
    spec+=(turns "$prepare" "$build/bench/layerstamp_turn_taking_copy BENCH big.txt turns.out")
    [ "$outputs" = new ] ||
        spec+=(truncation "cp big.out truncated.out; sync"
               "$build/bench/layerstamp_write_floor truncated.out 0")
    local peer
    local peers=()
    if [ "$outputs" = new ] && [ "$shape" != "$large" ]; then
        for peer in unix2dos sed perl awk; do
            command -v "$peer" >/dev/null || continue
            peers+=("$peer")
            spec+=("$peer" "$prepare" "bash $here/peers.sh $peer big.txt $peer.out")
        done
    fi
    (cd "$data/$shape" &&
         python3 "$here/alternate.py" "$runs" "$data/$shape-$outputs.json" "${spec[@]}")
    python3 "$here/report.py" "$data/$shape-$outputs.json"
    # Each round's preparations take every output away: they are made again.
    ((${#peers[@]} == 0)) || (cd "$data/$shape" && "$bin" >/dev/null)
    for peer in "${peers[@]}"; do
        (cd "$data/$shape" && bash "$here/peers.sh" "$peer" big.txt "$peer.out")
        cmp -s "$data/$shape/big.out" "$data/$shape/$peer.out" ||
            echo "    $peer made other bytes than layerstamp"
    done
}

echo "one file, one pair; medians of $runs alternating rounds, input in the page cache:"
for shape in "${shapes[@]}"; do
    for outputs in new existing; do time_shape "$shape" "$outputs"; done
done

# The comparison to new outputs as a chart, beside the figures in doc/.
chart=${BENCH_CHART:-$data/benchmarks.svg}
results=()
for shape in "${shapes[@]}"; do results+=("$data/$shape-new.json"); done
python3 "$here/chart.py" "$chart" "${results[@]}"
echo "chart: $chart"
echo "the tables of doc/benchmarks.md (bench/tables.py):"
python3 "$here/tables.py" "$data" "${shapes[@]}"

echo "$pairs pairs of 2 KiB files:"
for outputs in new existing; do
    prepare='sync'
    [ "$outputs" = existing ] || prepare="rm -f out*.txt; sync"
    spec=()
    for ((i = 0; i < ${#programs[@]}; i += 2)); do
        spec+=("${programs[i]}" "$prepare" "${programs[i + 1]}")
    done
    (cd "$data/small" &&
         python3 "$here/alternate.py" "$runs" "$data/small-$outputs.json" "${spec[@]}")
    python3 "$here/report.py" "$data/small-$outputs.json"
done
# System calls per pair: those of the whole run, less those of a run over a
# list with no pair, which any start of the program makes.
count_calls() {
    (cd "$1" && strace -c -f -o "$data/strace.txt" "$2" >/dev/null)
    awk '$NF == "total" { print $4 }' "$data/strace.txt"
}
mkdir -p "$data/empty"
printf 'BENCH\r\n' > "$data/empty/specfil.lst"
for program in "$bin" $baseline; do
    start=$(count_calls "$data/empty" "$program")
    for outputs in new existing; do
        [ "$outputs" = existing ] || rm -f "$data"/small/out*.txt
        calls=$(count_calls "$data/small" "$program")
        name=$([ "$program" = "$bin" ] && echo layerstamp || echo baseline)
        per_pair=$(python3 -c "print(f'{($calls - $start) / $pairs:.2f}')")
        echo "    system calls of $name, $outputs outputs: $per_pair a pair" \
             "($calls in all, $start of them to start)"
    done
done

# Peak memory for a small and a large file, and for few and many pairs.
mkdir -p "$data/small-file" "$data/few"
head -c 512K "$data/lf-50-${mib}m/big.txt" > "$data/small-file/big.txt"
cp "$data/lf-50-${mib}m/specfil.lst" "$data/small-file/"
printf 'BENCH\r\n' > "$data/few/specfil.lst"
for i in $(seq 0 9); do
    cp "$data/small/in$i.txt" "$data/few/"
    printf 'in%d.txt out%d.txt\r\n' "$i" "$i" >> "$data/few/specfil.lst"
done
echo "peak resident memory:"
for run in small-file:"512 KiB file" "$large":"$large_mib MiB file" few:"10 pairs" \
           small:"$pairs pairs"; do
    kib=$(cd "$data/${run%%:*}" && /usr/bin/time -f %M "$bin" 2>&1 >/dev/null | tail -n 1)
    printf '    %-16s %6d KiB\n' "${run#*:}" "$kib"
done
kib=$(cd "$data/$large" &&
      /usr/bin/time -f %M "$build/bench/layerstamp_turn_taking_copy" BENCH big.txt turns.out 2>&1 |
          tail -n 1)
printf '    %-16s %6d KiB\n' "the copy by turns, $large_mib MiB file" "$kib"

echo "the translations alone, over 2 MiB of text that does not repeat, 64 KiB at a time:"
"$build/bench/layerstamp_kernels_bench" --benchmark_min_time=0.5 2>/dev/null |
    awk '/bytes_per_second/ { printf "    %-34s %s\n", $1, $NF }'

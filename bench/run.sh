#!/usr/bin/env bash
# Times layerstamp on data that this script makes: one large file with LF line
# ends, the same with CR LF, and many small pairs. Prints wall times (median
# of several runs) with their ratio to dd, system calls per pair, and peak
# resident memory. Settings: BENCH_MIB (512), BENCH_PAIRS (10000),
# BENCH_RUNS (7), BENCH_DATA (a directory under TMPDIR), BUILD_DIR.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build/bench}
data=${BENCH_DATA:-${TMPDIR:-/tmp}/layerstamp-bench}
mib=${BENCH_MIB:-512}
pairs=${BENCH_PAIRS:-10000}
runs=${BENCH_RUNS:-7}

missing=()
for tool in hyperfine:hyperfine unix2dos:dos2unix strace:strace /usr/bin/time:time \
            cmake:cmake ninja:ninja-build g++:g++ python3:python3; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(libbenchmark-dev)
if ((${#missing[@]})); then
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERSTAMP_TESTS=OFF \
    -DLAYERSTAMP_BENCHMARKS=ON >/dev/null
cmake --build "$build" >/dev/null
bin="$build/layerstamp"

echo "making ${mib} MiB files and ${pairs} pairs in $data"
rm -rf "$data"
python3 "$here/make_data.py" "$data" "$mib" "$pairs"

echo "one large file, pair by pair (median of $runs runs):"
for kind in lf crlf; do
    (cd "$data/$kind" &&
     hyperfine --style none --warmup 1 --runs "$runs" --prepare 'rm -f big.out copy.out; sync' \
         --export-json "$data/$kind.json" \
         -n layerstamp "$bin" \
         -n dd 'dd if=big.txt of=copy.out bs=64k status=none' \
         -n unix2dos 'unix2dos -q -n big.txt copy.out' \
         -n sed "sed 's/\$/\\r/' big.txt > copy.out" >/dev/null 2>"$data/hyperfine.log" ||
     { cat "$data/hyperfine.log"; exit 1; })
done
python3 "$here/report.py" "$data/lf.json" "$data/crlf.json"

echo "$pairs small pairs:"
(cd "$data/small" &&
 hyperfine --style none --warmup 1 --runs "$runs" --prepare 'rm -f out*.txt; sync' \
     --export-json "$data/small.json" -n layerstamp "$bin" >/dev/null 2>"$data/hyperfine.log" ||
     { cat "$data/hyperfine.log"; exit 1; })
python3 "$here/report.py" "$data/small.json"
# System calls per pair: those of the whole run, less those of a run over a
# list with no pair, which any start of the program makes.
count_calls() {
    (cd "$1" && strace -c -f -o "$data/strace.txt" "$bin" >/dev/null)
    awk '$NF == "total" { print $4 }' "$data/strace.txt"
}
mkdir -p "$data/empty"
printf 'BENCH\r\n' > "$data/empty/specfil.lst"
start=$(count_calls "$data/empty")
for outputs in new existing; do
    [ "$outputs" = existing ] || rm -f "$data"/small/out*.txt
    calls=$(count_calls "$data/small")
    echo "    system calls, $outputs outputs: $calls in all, $start of them to start," \
         "$(python3 -c "print(f'{($calls - $start) / $pairs:.2f}')") per pair"
done

# Peak memory for a small and a large file, and for few and many pairs.
mkdir -p "$data/small-file" "$data/few"
head -c 512K "$data/lf/big.txt" > "$data/small-file/big.txt"
cp "$data/lf/specfil.lst" "$data/small-file/"
printf 'BENCH\r\n' > "$data/few/specfil.lst"
for i in $(seq 0 9); do
    cp "$data/small/in$i.txt" "$data/few/"
    printf 'in%d.txt out%d.txt\r\n' "$i" "$i" >> "$data/few/specfil.lst"
done
echo "peak resident memory:"
for run in small-file:"512 KiB file" lf:"$mib MiB file" few:"10 pairs" small:"$pairs pairs"; do
    kib=$(cd "$data/${run%%:*}" && /usr/bin/time -f %M "$bin" 2>&1 >/dev/null | tail -n 1)
    printf '    %-16s %6d KiB\n' "${run#*:}" "$kib"
done

echo "the translations alone, a 64 KiB load at a time:"
"$build/bench/layerstamp_kernels_bench" --benchmark_min_time=0.5 2>/dev/null |
    awk '/bytes_per_second/ { printf "    %-28s %s\n", $1, $NF }'

#!/usr/bin/env bash
# Times LSTAMP.COM under DOSBox at a fixed 3000 cycles a millisecond, about
# the speed of a 386, stamping a file of 1 MiB of CR LF text (lines of 0 to
# 70 bytes), for each LSTAMP.COM named (build/dos/LSTAMP.COM by default).
# The time of a start of DOSBox that runs nothing is taken off. Settings:
# BENCH_RUNS (3): the median of that many starts is shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
programs=("$@")
((${#programs[@]})) || programs=("$root/build/dos/LSTAMP.COM")
runs=${BENCH_RUNS:-3}
bash "$root/scripts/install-deps.sh" dosbox python3
box=$(mktemp -d)
trap 'rm -rf "$box"' EXIT
mkdir -p "$box/c"
python3 - "$box/c/IN.TXT" <<'PY'
import random, sys
random.seed(1)
text = bytearray()
while len(text) < 1 << 20:
    text += bytes(random.choice(b'abcdefghij klm') for _ in range(random.randint(0, 70))) + b'\r\n'
open(sys.argv[1], 'wb').write(text[:1 << 20])
PY
printf 'LAYER in.txt out.txt\r\n' > "$box/c/SPECFIL.LST"
printf '@ECHO OFF\r\n' > "$box/c/NONE.BAT"
printf '@ECHO OFF\r\nLSTAMP\r\n' > "$box/c/ONE.BAT"
printf '[cpu]\ncore=normal\ncycles=fixed 3000\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' \
    > "$box/dosbox.conf"

# The median wall time, in seconds, of `runs` starts running a batch.
median_of_starts() {
    local batch=$1 i
    for ((i = 0; i < runs; i++)); do
        local began ended
        began=$(date +%s.%N)
        (cd "$box" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf dosbox.conf \
            -c 'mount c c' -c c: -c "CALL $batch" -c exit >/dev/null 2>&1)
        ended=$(date +%s.%N)
        awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.3f\n", b - a }'
    done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

empty=$(median_of_starts NONE.BAT)
for program in "${programs[@]}"; do
    cp "$program" "$box/c/LSTAMP.COM"
    whole=$(median_of_starts ONE.BAT)
    cmp -s "$box/c/OUT.TXT" <(printf 'LAYER\r\n'; cat "$box/c/IN.TXT") ||
        { echo "$program: the output is not the input stamped"; exit 1; }
    printf '%s (%d bytes): 1 MiB in %.2f s at 3000 cycles\n' "$program" "$(stat -c %s "$program")" \
        "$(awk -v a="$empty" -v b="$whole" 'BEGIN { print b - a }')"
done

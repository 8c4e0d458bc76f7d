#!/usr/bin/env bash
# Runs LSTAMP.COM under DOSBox as its deepest runs go, through STACKUSE.COM
# (bench/dos/stackuse.S), which reads how much of the stack's reserve a run
# left unmarked: a verbose run, a dry run past its table of made files, a
# dry run of a list out of step, and the help. Says the deepest, and fails
# when one comes within 2 KiB of the 12 KiB reserve.
# Takes LSTAMP.COM's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
com=$1
reserve=12288
margin=2048
box=$(mktemp -d)
trap 'rm -rf "$box"' EXIT
mkdir "$box/c"
clang --target=i686-linux-gnu -m16 -march=i386 -c "$root/bench/dos/stackuse.S" -o "$box/stackuse.o"
ld -m elf_i386 -Ttext=0x100 --oformat=binary -e _start "$box/stackuse.o" -o "$box/c/STACKUSE.COM"
cp "$com" "$box/c/LSTAMP.COM"
# 40 pairs, past the dry run's 32 made files, and a list one word out of step.
mkdir "$box/c/DEEP" "$box/c/SLIP"
printf 'text\r\n' >"$box/c/DEEP/IN.TXT"
{
    printf 'LAYER\r\n'
    for i in $(seq 1 40); do printf 'in.txt m%d.txt\r\nm%d.txt nodir\\x%d.txt\r\n' "$i" "$i" "$i"; done
} >"$box/c/DEEP/SPECFIL.LST"
printf 'PCB TOP\r\nin.txt out.txt\r\n' >"$box/c/SLIP/SPECFIL.LST"
cat >"$box/c/STACK.BAT" <<'EOF'
@ECHO OFF
CD \DEEP
C:\STACKUSE /V >>C:\STACK.TXT
DEL M*.TXT
C:\STACKUSE /N /V >>C:\STACK.TXT
CD \SLIP
C:\STACKUSE /N /V >>C:\STACK.TXT
C:\STACKUSE /? >>C:\STACK.TXT
CD \
EOF
sed -i 's/$/\r/' "$box/c/STACK.BAT"
printf '[cpu]\ncore=normal\ncycles=max\n[dosbox]\nmemsize=4\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n' \
    >"$box/dosbox.conf"
(cd "$box" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 \
    dosbox -conf dosbox.conf -c "mount c c" -c "c:" -c "CALL STACK.BAT" -c "exit" >/dev/null 2>&1)
depths=$(grep -ao '[0-9]* bytes of stack' "$box/c/STACK.TXT" | awk '{ print $1 }')
[ "$(echo "$depths" | wc -w)" = 4 ] || { echo "dos: the stack was not measured" >&2; exit 1; }
deepest=$(echo "$depths" | sort -n | tail -1)
echo "dos: deepest stack $deepest bytes of the $reserve reserved (runs: $(echo $depths))"
if ((deepest > reserve - margin)); then
    echo "dos: the stack came within $margin bytes of its reserve" >&2
    exit 1
fi

#!/bin/sh
# LSTAMP.COM runs on a 386 without a floating-point unit: its code may hold
# no instruction that came with a later processor (the 486's bswap and
# cmpxchg, the Pentium's cpuid and rdtsc, the Pentium Pro's cmov and long
# nops, MMX and SSE), and none of the x87. The code is disassembled as the
# processor runs it, in real mode.
# Arguments: objdump, then the linked program (LSTAMP.ELF) or any object.
objdump=$1
program=$2
listing=$("$objdump" -d -m i8086 "$program") || exit 1
code=$(printf '%s\n' "$listing" | awk -F'\t' 'NF >= 3 { print $3 }')
[ -n "$code" ] || { echo "$program holds no code"; exit 1; }
later='^(bswap|cmpxchg[a-z0-9]*|xadd[bwl]?|invd|wbinvd|invlpg|cpuid|rdtscp?|rdmsr|wrmsr|rdpmc|rsm|cmov[a-z]+|ud2|sysenter|sysexit|syscall|sysret|endbr32|endbr64|nop[wl]|popcnt[wl]?|lzcnt[wl]?|tzcnt[wl]?|movbe[wl]?|prefetch[a-z0-9]*|clflush|[lms]fence|f[a-z0-9]+)( |$)'
found=$(printf '%s\n' "$code" | grep -E "$later|%(mm|xmm|ymm|zmm|st)")
if [ -n "$found" ]; then
    echo "$program has instructions that a 386 without a 387 lacks:"
    printf '%s\n' "$found" | sort | uniq -c
    exit 1
fi
echo "$(printf '%s\n' "$code" | wc -l) instructions, all a 386 has"

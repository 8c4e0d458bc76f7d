#!/bin/sh
# Each object file built for an instruction set of its own (stored_text_ssse3,
# stored_text_avx2) may define weak code, the copies of inline functions that
# the linker keeps one of, only inside that instruction set's namespace: a
# copy outside it could be linked in place of the one that the rest of the
# program calls, and run on a processor without that set. Weak data (the
# type information a sanitizer adds) holds no instruction, and may be
# shared.
# Arguments: nm, then the library's object files.
nm=$1
shift
status=0
checked=0
for object in "$@"; do
    case "$object" in
    *stored_text_ssse3*) isa=ssse3 ;;
    *stored_text_avx2*) isa=avx2 ;;
    *) continue ;;
    esac
    checked=$((checked + 1))
    outside=$("$nm" -C --defined-only "$object" | awk '$2 == "W"' | grep -v "layerstamp::textio::$isa::")
    if [ -n "$outside" ]; then
        echo "$object defines, outside layerstamp::textio::$isa:"
        echo "$outside"
        status=1
    fi
done
[ "$checked" -eq 2 ] || { echo "found $checked of the 2 object files"; exit 1; }
exit $status

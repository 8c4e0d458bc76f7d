#!/usr/bin/env bash
# The nearest job that each tool a user might pick instead of layerstamp can
# do: the header line (written by printf, which none of them writes), then
# the input with LF line ends made CR LF. Usage: peers.sh TOOL IN OUT
#   unix2dos  LF to CR LF; CR LF kept as it stands (Debian's dos2unix package)
#   sed       a CR before each LF dropped, then a CR put there (GNU sed)
#   perl      each LF, with a CR before it or not, made CR LF
#   awk       each line without its last CR, then CR LF (mawk or gawk)
# Unlike layerstamp, none of them drops a lone CR or stops at a Ctrl-Z, and
# all but awk leave a last line without a line end as it is.
set -euo pipefail
tool=$1 in=$2 out=$3
{
    printf 'BENCH\r\n'
    case $tool in
    unix2dos) unix2dos -q <"$in" ;;
    sed) sed 's/\r$//; s/$/\r/' "$in" ;;
    perl) perl -pe 's/\r?\n/\r\n/' "$in" ;;
    awk) awk '{ sub(/\r$/, ""); printf "%s\r\n", $0 }' "$in" ;;
    *) echo "peers.sh: no job for $tool" >&2; exit 2 ;;
    esac
} >"$out"

#!/usr/bin/env bash
# Builds layerstamp, runs it on a copy of examples/ in build/demo, and shows
# what it made: `cat -A` marks each CR as ^M and each line end as $.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp -R examples/. "$demo/"
cd "$demo"

echo "The list names three inputs; missing.txt is missing on purpose, so the"
echo "run reports it and ends with exit status 1."
echo
echo "\$ cat -A specfil.lst"
cat -A specfil.lst
echo "\$ layerstamp"
set +e
"$root/build/release/layerstamp" | cat -A
status=${PIPESTATUS[0]}
set -e
echo "exit status: $status"
for output in stamped-*.txt; do
    echo
    echo "== $output ($(wc -c < "$output") bytes)"
    cat -A "$output"
    [ -z "$(tail -c 1 "$output")" ] || printf "\n(no line end after the last line)\n"
done
echo
echo "The outputs are in $demo; the program is $root/build/release/layerstamp."

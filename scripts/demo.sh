#!/usr/bin/env bash
# Builds layerstamp, runs it on a scratch copy of examples/ and shows what it
# made: `cat -A` marks each CR as ^M and each line end as $.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERSTAMP_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -R "$root/examples/." "$scratch/"
cd "$scratch"

echo "\$ layerstamp   (in a copy of examples/)"
set +e
"$build/layerstamp" | cat -A
status=${PIPESTATUS[0]}
set -e
echo "exit status: $status"
for output in stamped-*.txt; do
    echo
    echo "== $output ($(wc -c < "$output") bytes)"
    cat -A "$output"
    [ -z "$(tail -c 1 "$output")" ] || printf "\n(no line end after the last line)\n"
done

#!/usr/bin/env bash
# Unpacks the Debian package from dist/ (made by scripts/release.sh, which
# this runs when there is none) into a throwaway root, as dpkg would lay
# it out, runs that root's `layerstamp` on a scratch copy of examples/,
# and checks what it made and its man page. Nothing is installed on the
# machine, and no package of the machine's is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh man-db dpkg
ls dist/layerstamp_*.deb >/dev/null 2>&1 || bash scripts/release.sh deb >/dev/null
package=$(ls dist/layerstamp_*.deb)

unpacked=$(mktemp -d)
scratch=$(mktemp -d)
trap 'rm -rf "$unpacked" "$scratch" "$scratch.console"' EXIT
dpkg-deb -x "$package" "$unpacked"
program=$unpacked/usr/bin/layerstamp
page=$unpacked/usr/share/man/man1/layerstamp.1.gz

cp -R examples/. "$scratch/"
status=0
(cd "$scratch" && "$program" > "$scratch.console") || status=$?
[ "$status" -eq 1 ] || { echo "packaged layerstamp: status $status, not 1"; exit 1; }
cmp "$scratch.console" tests/end_to_end/examples-expected/console.txt
for expected in tests/end_to_end/examples-expected/stamped-*.txt; do
    cmp "$scratch/$(basename "$expected")" "$expected"
done
[ "$("$program" --version | head -n 1)" = "layerstamp $(dpkg-deb -f "$package" Version)" ]
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q '^NAME'
echo "==> unpacked from $package into a throwaway root: usr/bin/layerstamp made the expected files; its man page reads"
